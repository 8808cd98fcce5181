// What clients still owe on active bookings, largest first; a booking opens in Bookings.
import { section } from "../../../shell/navigation/routes";
import { useNavigation } from "../../../shell/navigation/NavigationProvider";
import { useMoney } from "../../../shell/useMoney";
import type { DashboardTiles } from "../logic/dashboardTiles";

export function Receivables({ tiles }: { tiles: DashboardTiles }) {
  const { format } = useMoney();
  const { navigate } = useNavigation();
  return (
    <section className="card money-card" data-testid="receivables">
      <h3>Still owed</h3>
      <p className="muted">{tiles.receivablesText}</p>
      {tiles.clients.map((c) => (
        <details key={c.clientId ?? c.clientName} className="receivable">
          <summary className="row">
            <span className="grow">
              {c.clientName}
              {c.overdue ? " · Overdue" : ""}
            </span>
            <strong className={c.overdue ? "tone-negative" : undefined}>{format(c.totalDue)}</strong>
          </summary>
          <ul className="plain-list">
            {c.bookings.map((b) => (
              <li key={b.id} className="row">
                <button type="button" className="link grow" onClick={() => navigate(section("collaboration", { bookingId: b.id, tab: "payments" }))}>
                  {b.bookingLabel ?? "Booking"}
                </button>
                {b.dueDate && <span className="muted small">Due {b.dueDate}</span>}
                <span className={b.isOverdue ? "tone-negative" : undefined}>{format(b.amountDue)}</span>
              </li>
            ))}
          </ul>
        </details>
      ))}
    </section>
  );
}
