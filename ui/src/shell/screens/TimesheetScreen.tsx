import type { RouteTo } from "../navigation/routes";
import { SectionPlaceholder } from "./SectionPlaceholder";

export default function TimesheetScreen({ route }: { route: RouteTo<"timesheet"> }) {
  return <SectionPlaceholder route={route} />;
}
