// Movements of every bucket, or of one.
import { EmptyState, ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { listAllocationTransactions, listBucketTransactions, type AllocationBucket } from "../../../service/endpoints/money";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { activityLine } from "../logic/activity";

export function Activity({ bucket, onAll }: { bucket?: AllocationBucket; onAll: () => void }) {
  const { format } = useMoney();
  const id = bucket?.id;
  const { data, loading, reload } = useServiceData(cacheKeys.moneyActivity(id), () => (id ? listBucketTransactions(id) : listAllocationTransactions()));
  return (
    <section className="card money-card" data-testid="activity">
      <header className="row">
        <h3 className="grow">{bucket ? `Activity · ${bucket.name}` : "Activity"}</h3>
        {bucket && (
          <button type="button" className="link" onClick={onAll}>
            All buckets
          </button>
        )}
      </header>
      {loading ? (
        <LoadingState />
      ) : !data ? (
        <ErrorState error="Could not load bucket history" onRetry={reload} />
      ) : data.length === 0 ? (
        <EmptyState title="Nothing moved yet" />
      ) : (
        <ul className="plain-list">
          {data.map((t, i) => {
            const line = activityLine(t, format);
            return (
              <li key={`${t.created_at ?? ""}-${i}`} className="row" data-testid="activity-line">
                <span className="grow">{line.text}</span>
                <span className="muted small">{line.date}</span>
                <span className={`tone-${line.tone}`}>{line.amount}</span>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
