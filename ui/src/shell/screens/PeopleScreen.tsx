import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function PeopleScreen({ route }: { route: RouteTo<"clients"> }) {
  return <SectionPlaceholder route={route} />;
}
