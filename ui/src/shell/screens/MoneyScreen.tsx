import { MoneySection } from "../../studio/money/MoneySection";
import type { RouteTo } from "../navigation/routes";

export default function MoneyScreen({ route }: { route: RouteTo<"money"> }) {
  return <MoneySection route={route} />;
}
