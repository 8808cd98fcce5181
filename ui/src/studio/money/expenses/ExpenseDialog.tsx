// "Add expense" / "Edit expense": studio overhead or a job cost.
import { useState } from "react";
import { AmountInput } from "../../../components/AmountInput";
import { Dialog } from "../../../components/Dialog";
import { Field, TextField } from "../../../components/Form";
import type { Expense, ExpenseCategory } from "../../../service/endpoints/money";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useToast } from "../../../lib/toast";
import { useMoney } from "../../../shell/useMoney";
import { localToday } from "../../../lib/calendarDates";
import { expenseBody, nextExpense, type ExpenseField, type ExpenseForm } from "../logic/expenseForm";
import { studioExpenses, type ExpenseTarget } from "./expenseTarget";
import { expensesChanged } from "./expensesChanged";

const formOf = (e: Expense | undefined, bookingId: string | undefined): ExpenseForm => ({
  title: e?.title ?? "",
  amount: e?.amount,
  occurredOn: e?.occurred_on ?? localToday(),
  chargeTo: (e ? e.scope === "booking" : !!bookingId) ? "booking" : "studio",
  bookingId: e?.booking_id ?? bookingId ?? "",
  categoryId: e?.category_id ?? "",
  note: e?.note ?? "",
});

export function ExpenseDialog({
  expense,
  bookingId,
  categories,
  onClose,
  target = studioExpenses,
}: {
  expense?: Expense;
  /** An expense opened from a booking is tied to it. */
  bookingId?: string;
  categories: ExpenseCategory[];
  onClose: () => void;
  /** Where the expense goes; the studio's own expense paths unless given. */
  target?: ExpenseTarget;
}) {
  const [form, setForm] = useState(() => formOf(expense, bookingId));
  const [errors, setErrors] = useState<Partial<Record<ExpenseField, string>>>({});
  const [busy, setBusy] = useState(false);
  const mutate = useMutation();
  const toast = useToast();
  const { symbol } = useMoney();
  const tied = !!bookingId && !expense;
  const bookings = useServiceData(form.chargeTo === "booking" && !tied ? target.bookings.key : null, target.bookings.load);
  const set = <K extends keyof ExpenseForm>(k: K, v: ExpenseForm[K]) => setForm((f) => ({ ...f, [k]: v }));

  const save = async (another: boolean) => {
    const checked = expenseBody(form);
    if ("errors" in checked) {
      setErrors(checked.errors);
      return;
    }
    setErrors({});
    setBusy(true);
    const result = await mutate({
      send: () => (expense ? target.update(expense.id, checked.body) : target.create(checked.body)),
      invalidate: expensesChanged,
      failure: "Could not save expense",
    });
    setBusy(false);
    if (!result.ok) return;
    toast(expense ? "Expense updated" : "Expense added", "success");
    if (another) setForm(nextExpense);
    else onClose();
  };

  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={expense ? "Edit expense" : "Add expense"} description="Studio overhead or a job cost.">
      <form
        className="form"
        onSubmit={(e) => {
          e.preventDefault();
          void save(false);
        }}
      >
        <TextField label="Description" value={form.title} onChange={(v) => set("title", v)} error={errors.title} autoFocus />
        <AmountInput symbol={symbol} label="Amount" value={form.amount} onChange={(v) => set("amount", v)} error={errors.amount} />
        <TextField label="Date" type="date" value={form.occurredOn} onChange={(v) => set("occurredOn", v)} error={errors.occurredOn} />
        {tied ? (
          <p className="muted small">Tagged to this booking</p>
        ) : (
          <fieldset className="choice">
            <legend>Charge to</legend>
            <label>
              <input type="radio" name="charge" checked={form.chargeTo === "studio"} onChange={() => set("chargeTo", "studio")} /> Studio
            </label>
            <label>
              <input type="radio" name="charge" checked={form.chargeTo === "booking"} onChange={() => set("chargeTo", "booking")} /> A booking
            </label>
            {form.chargeTo === "studio" ? (
              <span className="muted small">Counts against studio overhead in Net cash.</span>
            ) : (
              <Field label="Booking" error={errors.bookingId}>
                {(c) => (
                  <select {...c} value={form.bookingId} onChange={(e) => set("bookingId", e.target.value)}>
                    <option value="">Choose a booking…</option>
                    {(bookings.data ?? []).map((b) => (
                      <option key={b.id} value={b.id}>
                        {b.title || b.eventTitle || "Project"}
                      </option>
                    ))}
                  </select>
                )}
              </Field>
            )}
          </fieldset>
        )}
        <Field label="Category">
          {(c) => (
            <select {...c} value={form.categoryId} onChange={(e) => set("categoryId", e.target.value)}>
              <option value="">No category</option>
              {categories.map((k) => (
                <option key={k.id} value={k.id}>
                  {k.name}
                </option>
              ))}
            </select>
          )}
        </Field>
        <TextField label="Note (optional)" value={form.note} onChange={(v) => set("note", v)} />
        <div className="dialog-actions">
          <button type="button" className="btn ghost" onClick={onClose}>
            Cancel
          </button>
          {!expense && (
            <button type="button" className="btn" disabled={busy} onClick={() => void save(true)}>
              Save & add another
            </button>
          )}
          <button type="submit" className="btn primary" disabled={busy}>
            Save
          </button>
        </div>
      </form>
    </Dialog>
  );
}
