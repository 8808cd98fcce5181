// The report dialog's choices and the query they make.
import type { ReportQuery } from "../../../service/endpoints/money";
import { InputError } from "../../../lib/inputError";
import { periodRange, type DateRange, type ReportPeriod } from "./periods";
import { NO_SECTION_ERROR, type ExpenseScope, type ReportSection } from "./reportSums";

export type ReportFormat = "both" | "pdf" | "csv";

export interface ReportForm {
  period: ReportPeriod;
  custom: Partial<DateRange>;
  include: ReportSection[];
  format: ReportFormat;
  methods: string[];
  categories: string[];
  scope: ExpenseScope;
  clientId: string;
}

export const SECTIONS: { id: ReportSection; label: string; hint: string }[] = [
  { id: "income", label: "Money in", hint: "Every payment received" },
  { id: "expenses", label: "Money out", hint: "Expenses by category" },
  { id: "outstanding", label: "Still owed", hint: "Unpaid balances today" },
  { id: "buckets", label: "Set-aside buckets", hint: "Balances and movements" },
];

export const METHODS: [string, string][] = [
  ["bank_transfer", "Bank transfer"],
  ["card", "Card"],
  ["cash", "Cash"],
  ["mobile_money", "Mobile money"],
  ["other", "Other"],
];

export const SAVE_LABELS: Record<ReportFormat, string> = { both: "Save PDF + CSV", pdf: "Save PDF", csv: "Save CSV" };

export const initialReportForm = (): ReportForm => ({
  period: "last_month",
  custom: {},
  include: ["income", "expenses", "outstanding", "buckets"],
  format: "both",
  methods: [],
  categories: [],
  scope: "all",
  clientId: "",
});

/** The query; filters only go with the section they belong to. */
export function reportQuery(f: ReportForm, today: string): ReportQuery {
  if (f.include.length === 0) throw new InputError(NO_SECTION_ERROR);
  const range = periodRange(f.period, today, f.custom);
  const income = f.include.includes("income");
  const expenses = f.include.includes("expenses");
  return {
    ...range,
    include: f.include,
    format: f.format,
    ...(income && f.methods.length ? { methods: f.methods } : {}),
    ...(expenses && f.categories.length ? { categories: f.categories } : {}),
    ...(expenses && f.scope !== "all" ? { scope: f.scope } : {}),
    ...(f.clientId ? { clientId: f.clientId } : {}),
  };
}
