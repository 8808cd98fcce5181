// The records the cash-basis figures are summed from: payments received and expenses, each on
// its date, and the checks that keep a bad record from skewing a sum.
import type { Expense } from "../../../service/endpoints/money";
import { checkAmount } from "../../../lib/amounts";
import { parseCalendarDate } from "../../../lib/calendarDates";
import { InputError } from "../../../lib/inputError";
import type { DateRange } from "./periods";

export interface ReceivedPayment {
  amount: number;
  /** YYYY-MM-DD (a date-time is read by its date). */
  paidOn: string;
  /** "bank_transfer", "card", "cash", "mobile_money" or "other". */
  method: string;
  clientId?: string;
  bookingId?: string;
}

export type ExpenseEntry = Pick<Expense, "amount" | "occurred_on" | "scope" | "category_id">;

export function dayOf(date: string, what: string): string {
  if (!parseCalendarDate(date)) throw new InputError(`${what} has no valid date.`);
  return date.slice(0, 10);
}

export const within = (day: string, range: DateRange): boolean => day >= range.from && day <= range.to;

/** The payments received within the range, each checked. */
export function paymentsIn(payments: ReceivedPayment[], range: DateRange): ReceivedPayment[] {
  return payments.filter((p) => {
    checkAmount(p.amount, "A payment's amount");
    return within(dayOf(p.paidOn, "A payment"), range);
  });
}

/** The expenses that occurred within the range, each checked. */
export function expensesIn<E extends ExpenseEntry>(expenses: E[], range: DateRange): E[] {
  return expenses.filter((e) => {
    checkAmount(e.amount, "An expense's amount");
    return within(dayOf(e.occurred_on, "An expense"), range);
  });
}
