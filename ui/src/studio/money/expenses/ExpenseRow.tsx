// One expense in a list: title, what it was charged to, category, date, booking, note and who
// logged it, the amount, and its Edit and Delete buttons.
import type { Expense } from "../../../service/endpoints/money";
import { useMoney } from "../../../shell/useMoney";
import { dayLabel } from "../../../lib/calendarDates";

export function ExpenseRow({
  expense: e,
  category,
  loggedBy = true,
  onEdit,
  onDelete,
}: {
  expense: Expense;
  category?: string;
  /** Names the team member who logged it; off where every row is the viewer's own. */
  loggedBy?: boolean;
  onEdit: (e: Expense) => void;
  onDelete: (e: Expense) => void;
}) {
  const { format } = useMoney();
  const details = [
    e.scope === "booking" ? "Job" : "Studio",
    category,
    dayLabel(e.occurred_on),
    e.booking_label,
    e.note,
    loggedBy && e.logged_by_name && `Logged by ${e.logged_by_name}`,
  ];
  return (
    <li className="row expense-row" data-testid="expense-row">
      <div className="grow">
        <strong>{e.title}</strong>
        <div className="muted small">{details.filter(Boolean).join(" · ")}</div>
      </div>
      <span className="tone-negative">-{format(e.amount)}</span>
      <button type="button" className="btn ghost small" onClick={() => onEdit(e)}>
        Edit
      </button>
      <button type="button" className="btn ghost small" onClick={() => onDelete(e)}>
        Delete
      </button>
    </li>
  );
}
