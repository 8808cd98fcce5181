// The range's expenses with their total, and the ways to add, edit and delete them.
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import { EmptyState, ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { deleteExpense, listExpenseCategories, listExpenses, type Expense } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { s } from "../../../lib/plural";
import { round2 } from "../../../lib/amounts";
import type { DateRange } from "../logic/periods";
import { CategoriesDialog } from "./CategoriesDialog";
import { ExpenseDialog } from "./ExpenseDialog";
import { ExpenseRow } from "./ExpenseRow";
import { expensesChanged } from "./expensesChanged";

export function ExpensesPanel({ range, bookingId }: { range: DateRange; bookingId?: string }) {
  const key = `${cacheKeys.moneyExpenses(range.from, range.to)}${bookingId ? `:${bookingId}` : ""}`;
  const expenses = useServiceData(key, () => listExpenses({ ...range, booking_id: bookingId }));
  const categories = useServiceData(cacheKeys.moneyCategories, () => listExpenseCategories());
  const { format } = useMoney();
  const mutate = useMutation();
  const toast = useToast();
  const [editing, setEditing] = useState<Expense | "new">();
  const [deleting, setDeleting] = useState<Expense>();
  const [managing, setManaging] = useState(false);

  const remove = async (e: Expense) => {
    const result = await mutate<Expense[], void>({
      key,
      optimistic: (list) => (list ?? []).filter((x) => x.id !== e.id),
      send: () => deleteExpense(e.id),
      invalidate: expensesChanged,
      failure: "Could not delete expense",
    });
    if (result.ok) toast("Expense deleted", "success");
  };

  const categoryName = (id?: string | null) => categories.data?.find((c) => c.id === id)?.name;
  const list = expenses.data ?? [];
  const total = round2(list.reduce((a, e) => a + e.amount, 0));
  return (
    <div className="expenses-panel">
      <div className="row">
        <div className="grow">
          <span className="eyebrow">Total expenses</span>
          <div>
            <strong className="figure" data-testid="expenses-total">
              {format(total)}
            </strong>{" "}
            <span className="muted small">
              {list.length} expense{s(list.length)}
            </span>
          </div>
        </div>
        <button type="button" className="btn ghost" onClick={() => setManaging(true)}>
          Categories
        </button>
        <button type="button" className="btn primary" onClick={() => setEditing("new")}>
          Add expense
        </button>
      </div>
      {categories.error && !categories.data && <ErrorState error="Could not load categories" onRetry={categories.reload} />}
      {expenses.loading ? (
        <LoadingState />
      ) : !expenses.data ? (
        <ErrorState error="Could not load expenses" onRetry={expenses.reload} />
      ) : list.length === 0 ? (
        <EmptyState title="No expenses in this range">
          <span>Travel, gear, assistants — tag a booking when it's for a job.</span>
        </EmptyState>
      ) : (
        <ul className="plain-list expense-list">
          {list.map((e) => (
            <ExpenseRow key={e.id} expense={e} category={categoryName(e.category_id)} onEdit={setEditing} onDelete={setDeleting} />
          ))}
        </ul>
      )}
      {editing && (
        <ExpenseDialog
          expense={editing === "new" ? undefined : editing}
          bookingId={bookingId}
          categories={categories.data ?? []}
          onClose={() => setEditing(undefined)}
        />
      )}
      <CategoriesDialog open={managing} onOpenChange={setManaging} categories={categories.data ?? []} />
      <Confirm
        open={deleting !== undefined}
        onOpenChange={(o) => !o && setDeleting(undefined)}
        title="Delete expense"
        danger
        message={`Delete “${deleting?.title ?? ""}”?`}
        confirmLabel="Delete"
        onConfirm={() => {
          if (deleting) void remove(deleting);
        }}
      />
    </div>
  );
}
