// Editing an installment plan: its checks, the default plan from a deposit percent, an even
// split, and a fixed amount turned into a share. Rows keep shares, not amounts, so the amounts
// follow the total when it changes.
import type { PaymentInstallment } from "../../../service/endpoints/bookings";
import { checkAmount, round2 } from "../../../lib/amounts";
import { InputError } from "../../../lib/inputError";
import { dueDateOf } from "./scheduleRows";

export const MAX_INSTALLMENTS = 12;

/** The first problem of a plan, as the editor shows it; undefined when the plan can be saved. */
export function planError(plan: Pick<PaymentInstallment, "label" | "percent">[]): string | undefined {
  if (plan.length === 0) return "Add at least one installment.";
  if (plan.length > MAX_INSTALLMENTS) return `A plan can have at most ${MAX_INSTALLMENTS} installments.`;
  if (plan.some((p) => typeof p.label !== "string" || p.label.trim() === "")) return "Give every installment a name.";
  if (plan.some((p) => typeof p.percent !== "number" || !Number.isFinite(p.percent) || p.percent <= 0)) {
    return "Every installment needs a share above 0%.";
  }
  const sum = round2(plan.reduce((s, p) => s + p.percent, 0));
  if (Math.abs(sum - 100) > 0.5) return `Shares must add up to 100% — they currently total ${sum}%.`;
  return undefined;
}

/** Deposit and Balance from a deposit percent, or one Full payment; the balance (or the full payment) is due on `dueDate` when valid. */
export function defaultPlan(depositPercent: number, dueDate?: string): PaymentInstallment[] {
  const due = dueDateOf(dueDate);
  const onDue = (label: string, percent: number): PaymentInstallment =>
    due ? { label, percent, dueOn: "fixed_date", dueDate: due } : { label, percent, dueOn: "fixed_date" };
  if (!(depositPercent > 0 && depositPercent < 100)) return [onDue("Full payment", 100)];
  return [{ label: "Deposit", percent: depositPercent, dueOn: "fixed_date" }, onDue("Balance", round2(100 - depositPercent))];
}

/** n equal shares rounded down to 2 decimals; the last takes what is left. */
export function evenShares(n: number): number[] {
  if (!Number.isInteger(n) || n < 1 || n > MAX_INSTALLMENTS) {
    throw new InputError(`A plan can have 1 to ${MAX_INSTALLMENTS} installments.`);
  }
  const each = Math.floor((100 / n) * 100) / 100;
  return Array.from({ length: n }, (_, i) => (i < n - 1 ? each : round2(100 - each * (n - 1))));
}

/** A fixed amount as a share of the total, to 4 decimals. */
export function shareOfAmount(amount: number, total: number): number {
  checkAmount(amount, "Amount");
  checkAmount(total, "Invoice total", { positive: true });
  return Math.round((amount / total) * 100 * 1e4) / 1e4;
}
