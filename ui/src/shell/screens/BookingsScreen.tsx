import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function BookingsScreen({ route }: { route: RouteTo<"collaboration"> }) {
  return <SectionPlaceholder route={route} />;
}
