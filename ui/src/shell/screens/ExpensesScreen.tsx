import { MemberExpensesSection } from "../../studio/expenses/MemberExpensesSection";
import type { RouteTo } from "../navigation/routes";
import { useWorkspace } from "../workspace/WorkspaceProvider";
import { SectionPlaceholder } from "./SectionPlaceholder";

// Expenses is a section of a studio the user works for; the own workspace never shows it.
export default function ExpensesScreen({ route }: { route: RouteTo<"expenses"> }) {
  const { activeMembership } = useWorkspace();
  return activeMembership ? <MemberExpensesSection key={activeMembership.id} membership={activeMembership} /> : <SectionPlaceholder route={route} />;
}
