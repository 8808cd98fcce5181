// How far a booking is paid, and which "mark paid" actions it offers for money received outside
// the service.
import { checkAmount } from "../../../lib/amounts";
import type { ScheduleWalk } from "./scheduleWalk";

export type PaymentState = "Paid in full" | "Overdue" | "Partial" | "Unpaid";

export interface PaymentProgress {
  /** 0 … 1. */
  fraction: number;
  state?: PaymentState;
  text: string;
}

export function paymentProgress(total: number, paid: number, anyOverdue: boolean, format: (amount: number) => string): PaymentProgress {
  if (!(total > 0)) return { fraction: 0, text: "No invoice total" };
  const state: PaymentState = paid >= total ? "Paid in full" : paid > 0 && anyOverdue ? "Overdue" : paid > 0 ? "Partial" : "Unpaid";
  return {
    fraction: Math.min(1, Math.max(0, paid) / total),
    state,
    text: state === "Paid in full" ? state : `${state} · ${format(paid)} of ${format(total)}`,
  };
}

export interface PaymentAction {
  /** "Mark deposit paid", "Mark {installment} paid" or "Mark invoice paid". */
  label: string;
  type: "deposit" | "balance";
  /** Prefilled in the dialog: what is due. */
  amount: number;
  dialogText: string;
  successText: string;
}

/**
 * The part payment (deposit, or the next installment of a plan) is offered when it is due and
 * smaller than the balance; the whole balance always while anything is due.
 */
export function paymentActions(balance: number, walk: ScheduleWalk, hasPlan: boolean): PaymentAction[] {
  if (!(balance > 0)) return [];
  const actions: PaymentAction[] = [];
  const next = walk.nextIndex === undefined ? undefined : walk.rows[walk.nextIndex];
  if (next && next.outstanding > 0 && next.outstanding < balance) {
    const name = hasPlan ? next.label : "deposit";
    actions.push({
      label: `Mark ${name} paid`,
      type: "deposit",
      amount: next.outstanding,
      dialogText: `When the client paid the ${name} outside Pelgo, mark it paid here.`,
      successText: `${name.charAt(0).toUpperCase()}${name.slice(1)} marked paid`,
    });
  }
  actions.push({
    label: "Mark invoice paid",
    type: "balance",
    amount: balance,
    dialogText: "When the client paid outside Pelgo, mark the invoice paid here. Clears the balance and unlocks gallery downloads.",
    successText: "Invoice marked paid",
  });
  return actions;
}

/** The amount typed into the dialog: a positive number. */
export const checkPaymentAmount = (value: unknown): number => checkAmount(value, "Amount", { positive: true });
