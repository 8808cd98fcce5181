// How one bucket movement reads in the activity list.
import type { AllocationTransaction } from "../../../service/endpoints/money";
import { dayLabel } from "../../../lib/calendarDates";

export interface ActivityLine {
  text: string;
  /** "+₦20,000" for credits, "−₦5,000" for withdrawals. */
  amount: string;
  tone: "positive" | "negative";
  date: string;
}

export function activityLine(t: AllocationTransaction, format: (amount: number) => string): ActivityLine {
  const date = t.created_at ? dayLabel(t.created_at) : "";
  if (t.type === "credit") {
    const from = [t.client_name, t.booking_label].filter(Boolean).join(" · ");
    return {
      text: from ? `From ${from}` : t.rule_name ? `From ${t.rule_name}` : "Added",
      amount: `+${format(t.amount)}`,
      tone: "positive",
      date,
    };
  }
  return { text: t.note || "Withdrawn", amount: `−${format(t.amount)}`, tone: "negative", date };
}
