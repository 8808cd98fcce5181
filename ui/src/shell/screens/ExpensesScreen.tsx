import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function ExpensesScreen({ route }: { route: RouteTo<"expenses"> }) {
  return <SectionPlaceholder route={route} />;
}
