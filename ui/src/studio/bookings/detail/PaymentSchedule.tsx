// The booking's installments walked against what was paid: settled, outstanding, overdue, next.
import { useMoney } from "../../../shell/useMoney";
import { pdfDate } from "../invoice/pdfText";
import type { BookingMoney } from "../logic/bookingMoney";
import { paymentProgress } from "../logic/paymentProgress";

export function PaymentSchedule({ money }: { money: BookingMoney }) {
  const { format } = useMoney();
  const { breakdown, walk } = money;
  const progress = paymentProgress(breakdown.total, breakdown.paid, walk.anyOverdue, format);
  return (
    <section aria-label="Payment schedule">
      <p data-testid="progress">{progress.text}</p>
      {breakdown.total > 0 && <progress value={progress.fraction} max={1} aria-label="Paid" />}
      {walk.position && (
        <p className="muted small" data-testid="next">
          Next installment: {walk.position}
        </p>
      )}
      <ul className="schedule">
        {walk.rows.map((r, i) => {
          const state = r.settled ? "settled" : r.overdue ? "overdue" : i === walk.nextIndex ? "next" : "upcoming";
          const due = pdfDate(r.dueDate);
          return (
            <li key={`${r.label}-${i}`} data-state={state} data-testid="schedule-row">
              <strong>{r.label}</strong> <span>{format(r.amount)}</span>
              {due && <span className="muted small"> Due {due}</span>}
              {r.settled ? (
                <span className="badge"> Paid</span>
              ) : (
                <span className={`badge ${r.overdue ? "danger" : ""}`}>
                  {" "}
                  {r.overdue ? "Overdue" : "Outstanding"} {format(r.outstanding)}
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
