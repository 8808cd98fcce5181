// The expense dialog's form: the body it sends, or what is wrong with each field.
import type { ExpenseInput } from "../../../service/endpoints/money";

export interface ExpenseForm {
  title: string;
  amount: number | undefined;
  /** YYYY-MM-DD. */
  occurredOn: string;
  chargeTo: "studio" | "booking";
  bookingId: string;
  categoryId: string;
  note: string;
}

export type ExpenseField = "title" | "amount" | "occurredOn" | "bookingId";

export function expenseBody(f: ExpenseForm): { body: ExpenseInput } | { errors: Partial<Record<ExpenseField, string>> } {
  const errors: Partial<Record<ExpenseField, string>> = {};
  const title = f.title.trim();
  if (!title) errors.title = "Add a description";
  if (f.amount === undefined || !Number.isFinite(f.amount) || f.amount <= 0) errors.amount = "Enter an amount above 0";
  if (!/^\d{4}-\d{2}-\d{2}$/.test(f.occurredOn)) errors.occurredOn = "Pick a date";
  if (f.chargeTo === "booking" && !f.bookingId) errors.bookingId = "Choose the booking this was for";
  if (Object.keys(errors).length > 0) return { errors };
  return {
    body: {
      title,
      amount: f.amount as number,
      occurred_on: f.occurredOn,
      note: f.note.trim() || null,
      booking_id: f.chargeTo === "booking" ? f.bookingId : null,
      category_id: f.categoryId || null,
    },
  };
}

/** What "Save & add another" leaves: the date, the charge and the category stay. */
export const nextExpense = (f: ExpenseForm): ExpenseForm => ({ ...f, title: "", amount: undefined, note: "" });
