// The period's figures: collected, spent and available, the months, spending by category and
// what clients still owe.
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { getMoneyDashboard, type MoneyDashboard } from "../../../service/endpoints/money";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { dashboardTiles } from "../logic/dashboardTiles";
import type { DateRange } from "../logic/periods";
import { Receivables } from "./Receivables";

export function Dashboard({ range, rangeLabel }: { range: DateRange; rangeLabel: string }) {
  const { data, loading, error, reload } = useServiceData(cacheKeys.moneyDashboard(range.from, range.to), () => getMoneyDashboard(range));
  if (loading) return <LoadingState />;
  if (!data) return <ErrorState error={error ? "Could not load money dashboard" : "Could not load money dashboard"} onRetry={reload} />;
  return <DashboardView d={data} rangeLabel={rangeLabel} />;
}

function DashboardView({ d, rangeLabel }: { d: MoneyDashboard; rangeLabel: string }) {
  const { format, formatShort } = useMoney();
  const t = dashboardTiles(d, format);
  const peak = Math.max(1, ...d.collectedByMonth.map((m) => m.amount));
  return (
    <div className="money-dashboard">
      <div className="tiles">
        <section className="card tile" data-testid="tile-collected">
          <span className="eyebrow">Collected</span>
          <strong className="figure">{format(t.collected)}</strong>
          <span className="muted small">
            {rangeLabel}
            {d.collectedComparisonLabel ? ` · ${d.collectedComparisonLabel}` : ""}
          </span>
        </section>
        <section className="card tile" data-testid="tile-spent">
          <span className="eyebrow">Spent</span>
          <strong className="figure">{format(t.spent)}</strong>
          <span className="muted small">{t.spentNote}</span>
        </section>
        <section className="card tile" data-testid="tile-available">
          <span className="eyebrow">Available</span>
          <strong className={`figure tone-${t.availableTone}`}>{format(t.available)}</strong>
          <span className="muted small">{t.availableNote}</span>
        </section>
      </div>
      <div className="money-columns">
        <section className="card money-card">
          <h3>Collected by month</h3>
          {d.collectedByMonth.length === 0 ? (
            <p className="muted">Nothing collected in this range</p>
          ) : (
            <ol className="month-bars">
              {d.collectedByMonth.map((m) => (
                <li key={m.month} title={format(m.amount)}>
                  <span className="bar" style={{ height: `${Math.round((m.amount / peak) * 100)}%` }} />
                  <span className="small">{formatShort(m.amount)}</span>
                  <span className="muted small">{m.month.slice(5)}</span>
                </li>
              ))}
            </ol>
          )}
          <p className="muted small">Monthly average {format(t.monthlyAverage)}</p>
        </section>
        <section className="card money-card">
          <h3>Spent by category</h3>
          {d.spentByCategory.length === 0 ? (
            <p className="muted">No expenses in range</p>
          ) : (
            <ul className="plain-list">
              {d.spentByCategory.map((c) => (
                <li key={c.categoryId ?? c.categoryName} className="row">
                  <span className="swatch" style={{ background: c.categoryColor ?? "var(--border)" }} />
                  <span className="grow">{c.categoryName}</span>
                  <span>{format(c.amount)}</span>
                </li>
              ))}
            </ul>
          )}
          {d.allocationBuckets.length > 0 && (
            <>
              <h3>Set aside</h3>
              <ul className="plain-list">
                {d.allocationBuckets.map((b) => (
                  <li key={b.bucketId ?? b.bucketName} className="row" data-testid="dashboard-bucket">
                    <span className="swatch" style={{ background: b.bucketColor ?? "var(--border)" }} />
                    <span className="grow">{b.bucketName}</span>
                    <span>{format(b.balance)}</span>
                  </li>
                ))}
              </ul>
            </>
          )}
        </section>
      </div>
      <Receivables tiles={t} />
    </div>
  );
}
