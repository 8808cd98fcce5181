import { BookingsSection } from "../../studio/bookings/BookingsSection";
import type { RouteTo } from "../navigation/routes";

export default function BookingsScreen({ route }: { route: RouteTo<"collaboration"> }) {
  return <BookingsSection route={route} />;
}
