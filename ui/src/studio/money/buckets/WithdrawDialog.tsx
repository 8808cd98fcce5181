// Taking money out of a bucket; the service logs it as an expense.
import { useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Dialog } from "../../../components/Dialog";
import { Field } from "../../../components/Form";
import { cacheKeys, invalidateExpenses, invalidateMoney } from "../../../service/cache";
import { listExpenseCategories, withdrawFromBucket, type AllocationBucket } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { checkWithdrawal } from "../logic/bucketRules";

export function WithdrawDialog({ bucket, onClose }: { bucket: AllocationBucket; onClose: () => void }) {
  const { format, symbol } = useMoney();
  const categories = useServiceData(cacheKeys.moneyCategories, () => listExpenseCategories());
  const mutate = useMutation();
  const toast = useToast();
  const balance = bucket.balance ?? 0;
  const [amount, setAmount] = useState<number>();
  const [category, setCategory] = useState("");
  const [error, setError] = useState<string>();

  const withdraw = async () => {
    let value: number;
    try {
      value = checkWithdrawal(amount, balance);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      return;
    }
    const result = await mutate({
      key: cacheKeys.moneyBuckets,
      optimistic: (list: AllocationBucket[] | undefined) => (list ?? []).map((b) => (b.id === bucket.id ? { ...b, balance: balance - value } : b)),
      send: () => withdrawFromBucket(bucket.id, { amount: value, ...(category ? { category_id: category } : {}) }),
      invalidate: () => {
        invalidateMoney();
        invalidateExpenses();
      },
      failure: "Could not withdraw",
    });
    if (result.ok) {
      toast("Withdrawn and logged as an expense", "success");
      onClose();
    }
  };

  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Withdraw from ${bucket.name}`} description={`${format(balance)} available`}>
      <form
        className="form"
        onSubmit={(e) => {
          e.preventDefault();
          void withdraw();
        }}
      >
        <div className="row">
          <div className="grow">
            <AmountInput
              symbol={symbol}
              label="Amount"
              value={amount}
              onChange={(v) => {
                setError(undefined);
                setAmount(v);
              }}
              error={error}
            />
          </div>
          <button type="button" className="btn ghost small" onClick={() => setAmount(balance)}>
            Max
          </button>
        </div>
        <Field label="Expense category (optional)">
          {(c) => (
            <select {...c} value={category} onChange={(e) => setCategory(e.target.value)}>
              <option value="">No category</option>
              {(categories.data ?? []).map((k) => (
                <option key={k.id} value={k.id}>
                  {k.name}
                </option>
              ))}
            </select>
          )}
        </Field>
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn primary">
            Withdraw
          </button>
        </div>
      </form>
    </Dialog>
  );
}
