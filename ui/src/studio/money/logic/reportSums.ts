// The sums of the money report's sections for a range, on the same cash basis as the
// dashboard: with no filters, "Money in" equals the dashboard's collected figure.
import type { Booking } from "../../../service/endpoints/bookings";
import type { AllocationBucket, AllocationTransaction } from "../../../service/endpoints/money";
import { round2 } from "../../../lib/amounts";
import { InputError } from "../../../lib/inputError";
import { dayOf, expensesIn, paymentsIn, within, type ExpenseEntry, type ReceivedPayment } from "./ledger";
import type { DateRange } from "./periods";
import { receivableOf, type Receivable } from "./receivables";

export type ReportSection = "income" | "expenses" | "outstanding" | "buckets";
export type ExpenseScope = "all" | "studio" | "job";

export interface ReportInput {
  range: DateRange;
  /** YYYY-MM-DD: what is still owed is counted on this day. */
  today: string;
  include: ReportSection[];
  /** Payment methods to keep (income only); empty or absent keeps all. */
  methods?: string[];
  /** Expense categories to keep (expenses only); empty or absent keeps all. */
  categories?: string[];
  scope?: ExpenseScope;
  clientId?: string;
  payments: ReceivedPayment[];
  expenses: ExpenseEntry[];
  bookings: Booking[];
  buckets: Pick<AllocationBucket, "id" | "balance">[];
  /** Bucket movements (credits and withdrawals) with their dates. */
  movements: Pick<AllocationTransaction, "type" | "amount" | "created_at">[];
}

export interface ReportSums {
  income?: { total: number; count: number; byMethod: Record<string, number> };
  expenses?: { total: number; count: number; byCategory: Record<string, number> };
  outstanding?: { total: number; count: number; overdue: number };
  buckets?: { balance: number; credited: number; withdrawn: number };
}

export const NO_SECTION_ERROR = "Choose at least one section to include.";

const total = (xs: number[]) => round2(xs.reduce((a, x) => a + x, 0));
const keeps = (filter: string[] | undefined, value: string) => !filter?.length || filter.includes(value);

function grouped<T>(items: T[], key: (t: T) => string, amount: (t: T) => number): Record<string, number> {
  const out: Record<string, number> = {};
  for (const t of items) out[key(t)] = round2((out[key(t)] ?? 0) + amount(t));
  return out;
}

export function reportSums(r: ReportInput): ReportSums {
  if (r.include.length === 0) throw new InputError(NO_SECTION_ERROR);
  const out: ReportSums = {};
  if (r.include.includes("income")) {
    const paid = paymentsIn(r.payments, r.range).filter((p) => keeps(r.methods, p.method) && (!r.clientId || p.clientId === r.clientId));
    out.income = {
      total: total(paid.map((p) => p.amount)),
      count: paid.length,
      byMethod: grouped(
        paid,
        (p) => p.method,
        (p) => p.amount,
      ),
    };
  }
  if (r.include.includes("expenses")) {
    const scope = r.scope ?? "all";
    const spent = expensesIn(r.expenses, r.range).filter(
      (e) => keeps(r.categories, e.category_id ?? "") && (scope === "all" || (scope === "job") === (e.scope === "booking")),
    );
    out.expenses = {
      total: total(spent.map((e) => e.amount)),
      count: spent.length,
      byCategory: grouped(
        spent,
        (e) => e.category_id ?? "",
        (e) => e.amount,
      ),
    };
  }
  if (r.include.includes("outstanding")) {
    const owed = r.bookings.map((b) => receivableOf(b, r.today)).filter((x): x is Receivable => x !== undefined && (!r.clientId || x.clientId === r.clientId));
    out.outstanding = {
      total: total(owed.map((x) => x.amountDue)),
      count: owed.length,
      overdue: total(owed.filter((x) => x.isOverdue).map((x) => x.amountDue)),
    };
  }
  if (r.include.includes("buckets")) {
    const moved = r.movements.filter((m) => within(dayOf(m.created_at ?? "", "A bucket movement"), r.range));
    out.buckets = {
      balance: total(r.buckets.map((b) => b.balance ?? 0)),
      credited: total(moved.filter((m) => m.type === "credit").map((m) => m.amount)),
      withdrawn: total(moved.filter((m) => m.type !== "credit").map((m) => m.amount)),
    };
  }
  return out;
}
