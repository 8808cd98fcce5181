// After any expense change: the lists and the dashboard load again, and other views hear of it.
import { invalidateExpenses } from "../../../service/cache";

export const EXPENSES_CHANGED = "money:expenses-changed";

export function expensesChanged(): void {
  invalidateExpenses();
  window.dispatchEvent(new Event(EXPENSES_CHANGED));
}
