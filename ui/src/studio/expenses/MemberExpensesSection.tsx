// The Expenses section of a studio the user works for: what they logged for that studio in a
// range, a page of 20 at a time, with adding, editing and deleting through the expense dialog
// against the membership's expense paths.
import { useState } from "react";
import { Confirm } from "../../components/Dialog";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { s } from "../../lib/plural";
import { cacheKeys } from "../../service/cache";
import type { Membership } from "../../service/endpoints/team";
import { deleteMembershipExpense, listMembershipExpenseCategories, listMembershipExpenses, type Expense } from "../../service/endpoints/money";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { useMoney } from "../../shell/useMoney";
import { useToast } from "../../lib/toast";
import { PeriodPicker, usePeriod } from "../money/dashboard/PeriodPicker";
import { ExpenseDialog } from "../money/expenses/ExpenseDialog";
import { ExpenseRow } from "../money/expenses/ExpenseRow";
import { membershipExpenses } from "../money/expenses/expenseTarget";
import { expensesChanged } from "../money/expenses/expensesChanged";
import { pageAfterDelete, pageWindow } from "../money/logic/pages";
import "../money/money.css";

const PAGE_SIZE = 20;

export function MemberExpensesSection({ membership }: { membership: Membership }) {
  const period = usePeriod("this_month");
  const [page, setPage] = useState(0);
  const [editing, setEditing] = useState<Expense | "new">();
  const [deleting, setDeleting] = useState<Expense>();
  const { format } = useMoney();
  const mutate = useMutation();
  const toast = useToast();
  const range = period.range instanceof Error ? null : period.range;
  const key = range && cacheKeys.membershipExpenses(membership.id, range.from, range.to, page);
  const list = useServiceData(key, () =>
    listMembershipExpenses(membership.id, { from: range?.from ?? "", to: range?.to ?? "", limit: PAGE_SIZE, skip: page * PAGE_SIZE }),
  );
  const categories = useServiceData(cacheKeys.membershipCategories(membership.id), () => listMembershipExpenseCategories(membership.id));
  const target = membershipExpenses(membership.id);
  const studio = membership.studio_name?.trim() || membership.owner_name?.trim();

  const changePeriod = (change: () => void) => {
    change();
    setPage(0);
  };
  const remove = async (e: Expense) => {
    const rows = list.data?.expenses.length ?? 0;
    const result = await mutate({ send: () => deleteMembershipExpense(membership.id, e.id), invalidate: expensesChanged, failure: "Could not delete expense" });
    if (!result.ok) return;
    toast("Expense deleted", "success");
    setPage(pageAfterDelete(page, rows));
  };

  const data = list.data;
  const win = pageWindow(data?.count ?? 0, page, PAGE_SIZE);
  return (
    <div className="money member-expenses" data-testid="section-expenses">
      <div className="toolbar">
        <div className="grow">
          <h1>Expenses</h1>
          <p className="muted small intro">{`What you've logged${studio ? ` for ${studio}` : ""}. Only you and the studio owner see these.`}</p>
        </div>
        <PeriodPicker
          period={{
            ...period,
            setPeriod: (p) => changePeriod(() => period.setPeriod(p)),
            setCustom: (c) => changePeriod(() => period.setCustom(c)),
          }}
        />
        <button type="button" className="btn primary" onClick={() => setEditing("new")}>
          Add expense
        </button>
      </div>
      {period.range instanceof Error && (
        <p className="field-error" role="alert">
          {period.range.message}
        </p>
      )}
      {categories.error && !categories.data && <ErrorState error="Could not load categories" onRetry={categories.reload} />}
      {range &&
        (list.loading ? (
          <LoadingState />
        ) : !data ? (
          <ErrorState error="Could not load expenses" onRetry={list.reload} />
        ) : (
          <>
            <div className="card tile member-expenses-total">
              <span className="eyebrow">Total expenses</span>
              <strong className="figure" data-testid="expenses-total">
                {format(data.total)}
              </strong>
              <span className="muted small">{`${data.count} expense${s(data.count)} · ${period.label}`}</span>
            </div>
            {data.expenses.length === 0 ? (
              <EmptyState title="No expenses in this range">
                <span>Travel, gear, assistants — tag a booking when it's for a job.</span>
              </EmptyState>
            ) : (
              <ul className="plain-list expense-list">
                {data.expenses.map((e) => (
                  <ExpenseRow
                    key={e.id}
                    expense={e}
                    category={categories.data?.find((c) => c.id === e.category_id)?.name}
                    loggedBy={false}
                    onEdit={setEditing}
                    onDelete={setDeleting}
                  />
                ))}
              </ul>
            )}
            {win.pages > 1 && (
              <nav className="row pager" aria-label="Pages">
                <span className="muted small grow">{`${win.first}–${win.last} of ${data.count}`}</span>
                <button type="button" className="btn ghost small" disabled={page === 0} onClick={() => setPage(page - 1)}>
                  Previous
                </button>
                <span className="small">{`${page + 1} / ${win.pages}`}</span>
                <button type="button" className="btn ghost small" disabled={page + 1 >= win.pages} onClick={() => setPage(page + 1)}>
                  Next
                </button>
              </nav>
            )}
          </>
        ))}
      {editing && (
        <ExpenseDialog
          expense={editing === "new" ? undefined : editing}
          categories={categories.data ?? []}
          target={target}
          onClose={() => setEditing(undefined)}
        />
      )}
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
