import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function MoneyScreen({ route }: { route: RouteTo<"money"> }) {
  return <SectionPlaceholder route={route} />;
}
