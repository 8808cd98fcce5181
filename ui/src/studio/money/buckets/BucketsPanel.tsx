// Money set aside: the buckets with their rules and balances, and their movements.
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import { EmptyState, ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys, invalidateMoney } from "../../../service/cache";
import { deleteBucket, listAllocationRules, listBuckets, type AllocationBucket } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { describeRule, NO_RULES_TEXT } from "../logic/bucketRules";
import { Activity } from "./Activity";
import { AddBucketDialog } from "./AddBucketDialog";
import { WithdrawDialog } from "./WithdrawDialog";

export function deleteBucketText(b: AllocationBucket, format: (amount: number) => string): string {
  return (b.balance ?? 0) > 0
    ? `Delete “${b.name}”? It still holds ${format(b.balance ?? 0)} — that money isn't spent, but this bucket will no longer track it.`
    : `Delete “${b.name}”?`;
}

export function BucketsPanel() {
  const buckets = useServiceData(cacheKeys.moneyBuckets, () => listBuckets());
  const rules = useServiceData(cacheKeys.moneyRules, () => listAllocationRules());
  const { format } = useMoney();
  const mutate = useMutation();
  const toast = useToast();
  const [adding, setAdding] = useState(false);
  const [withdrawing, setWithdrawing] = useState<AllocationBucket>();
  const [deleting, setDeleting] = useState<AllocationBucket>();
  const [shown, setShown] = useState<AllocationBucket>();

  const remove = async (b: AllocationBucket) => {
    const result = await mutate<AllocationBucket[], void>({
      key: cacheKeys.moneyBuckets,
      optimistic: (list) => (list ?? []).filter((x) => x.id !== b.id),
      send: () => deleteBucket(b.id),
      invalidate: () => {
        invalidateMoney();
        // The service drops the bucket's rules with it.
        rules.reload();
      },
      failure: "Could not delete bucket",
    });
    if (result.ok) {
      toast(`“${b.name}” deleted`, "success");
      if (shown?.id === b.id) setShown(undefined);
    }
  };

  const list = buckets.data ?? [];
  return (
    <div className="buckets-panel">
      <div className="row">
        <p className="muted grow">Set money aside automatically as payments come in.</p>
        <button type="button" className="btn primary" onClick={() => setAdding(true)}>
          Add bucket
        </button>
      </div>
      {rules.error && !rules.data && <ErrorState error="Could not load rules" onRetry={rules.reload} />}
      {buckets.loading ? (
        <LoadingState />
      ) : !buckets.data ? (
        <ErrorState error="Could not load money set aside" onRetry={buckets.reload} />
      ) : list.length === 0 ? (
        <EmptyState title="No buckets yet">
          <span>Tax, rent, new gear — a bucket fills up from every payment by the rule you give it.</span>
        </EmptyState>
      ) : (
        <div className="bucket-grid">
          {list.map((b) => {
            const own = (rules.data ?? []).filter((r) => r.bucket_id === b.id);
            const balance = b.balance ?? 0;
            return (
              <section key={b.id} className={`card bucket ${shown?.id === b.id ? "selected" : ""}`} data-testid="bucket">
                <header className="row">
                  <span className="swatch" style={{ background: b.color }} />
                  <button type="button" className="link grow bucket-name" onClick={() => setShown(shown?.id === b.id ? undefined : b)}>
                    {b.name}
                  </button>
                  <strong className="figure" data-testid="bucket-balance">
                    {format(balance)}
                  </strong>
                </header>
                {b.target ? (
                  <div className="progress" title={`${format(balance)} of ${format(b.target)}`}>
                    <div style={{ width: `${Math.min(100, Math.round((balance / b.target) * 100))}%`, background: b.color }} />
                  </div>
                ) : null}
                {b.target ? <span className="muted small">Target {format(b.target)}</span> : null}
                <ul className="plain-list small">
                  {own.length === 0 ? (
                    <li className="muted">{NO_RULES_TEXT}</li>
                  ) : (
                    own.map((r) => (
                      <li key={r.id} data-testid="bucket-rule">
                        {describeRule(r, format)}
                      </li>
                    ))
                  )}
                </ul>
                <div className="row end">
                  <button type="button" className="btn ghost small" disabled={balance <= 0} onClick={() => setWithdrawing(b)}>
                    Withdraw
                  </button>
                  <button type="button" className="btn ghost small" onClick={() => setDeleting(b)}>
                    Delete
                  </button>
                </div>
              </section>
            );
          })}
        </div>
      )}
      <Activity bucket={shown} onAll={() => setShown(undefined)} />
      {adding && <AddBucketDialog buckets={list} onClose={() => setAdding(false)} />}
      {withdrawing && <WithdrawDialog bucket={withdrawing} onClose={() => setWithdrawing(undefined)} />}
      <Confirm
        open={deleting !== undefined}
        onOpenChange={(o) => !o && setDeleting(undefined)}
        title="Delete bucket"
        danger
        message={deleting ? deleteBucketText(deleting, format) : ""}
        confirmLabel="Delete"
        onConfirm={() => {
          if (deleting) void remove(deleting);
        }}
      />
    </div>
  );
}
