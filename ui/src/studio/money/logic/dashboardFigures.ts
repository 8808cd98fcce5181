// The Money dashboard's figures for a range, on a cash basis: money counts on the day it was
// received or spent, and receivables are what active bookings still owe today.
import type { Booking } from "../../../service/endpoints/bookings";
import type { AllocationBucket, ExpenseCategory } from "../../../service/endpoints/money";
import { checkAmount, round2 } from "../../../lib/amounts";
import { expensesIn, paymentsIn, type ExpenseEntry, type ReceivedPayment } from "./ledger";
import { monthsOf, type DateRange } from "./periods";
import { byClient, receivableOf, type ClientReceivable, type Receivable } from "./receivables";

export interface DashboardInput {
  range: DateRange;
  /** YYYY-MM-DD: the day receivables are counted on. */
  today: string;
  payments: ReceivedPayment[];
  expenses: ExpenseEntry[];
  categories: Pick<ExpenseCategory, "id" | "name" | "color">[];
  buckets: Pick<AllocationBucket, "id" | "name" | "color" | "balance">[];
  bookings: Booking[];
}

export interface CategorySpend {
  categoryId?: string;
  categoryName: string;
  categoryColor?: string;
  amount: number;
}

export interface DashboardFigures {
  rangeCollected: number;
  collectedByMonth: { month: string; amount: number }[];
  spentInPeriod: number;
  spentStudio: number;
  spentOnJobs: number;
  spentByCategory: CategorySpend[];
  netCash: number;
  allocationBuckets: { bucketId: string; bucketName: string; bucketColor: string; balance: number }[];
  totalReceivable: number;
  overdueReceivable: number;
  overdueCount: number;
  currentReceivable: number;
  currentCount: number;
  receivableBookingCount: number;
  clientReceivables: ClientReceivable[];
}

const sum = (xs: number[]): number => round2(xs.reduce((s, x) => s + x, 0));

function spendByCategory(expenses: ExpenseEntry[], categories: DashboardInput["categories"]): CategorySpend[] {
  const byId = new Map<string, CategorySpend>();
  for (const e of expenses) {
    const key = e.category_id ?? "";
    const category = categories.find((c) => c.id === e.category_id);
    const entry = byId.get(key) ?? {
      categoryId: category?.id,
      categoryName: category?.name ?? "Uncategorized",
      categoryColor: category?.color,
      amount: 0,
    };
    entry.amount = round2(entry.amount + e.amount);
    byId.set(key, entry);
  }
  return [...byId.values()].sort((a, b) => b.amount - a.amount);
}

export function dashboardFigures(input: DashboardInput): DashboardFigures {
  const payments = paymentsIn(input.payments, input.range);
  const expenses = expensesIn(input.expenses, input.range);
  const collectedByMonth = monthsOf(input.range).map((month) => ({
    month,
    amount: sum(payments.filter((p) => p.paidOn.startsWith(month)).map((p) => p.amount)),
  }));
  const rangeCollected = sum(payments.map((p) => p.amount));
  const spentInPeriod = sum(expenses.map((e) => e.amount));
  const spentStudio = sum(expenses.filter((e) => e.scope !== "booking").map((e) => e.amount));

  const receivables = input.bookings.map((b) => receivableOf(b, input.today)).filter((r): r is Receivable => r !== undefined);
  const overdue = receivables.filter((r) => r.isOverdue);
  const current = receivables.filter((r) => !r.isOverdue);
  return {
    rangeCollected,
    collectedByMonth,
    spentInPeriod,
    spentStudio,
    spentOnJobs: round2(spentInPeriod - spentStudio),
    spentByCategory: spendByCategory(expenses, input.categories),
    netCash: round2(rangeCollected - spentInPeriod),
    allocationBuckets: input.buckets.map((b) => ({
      bucketId: b.id,
      bucketName: b.name,
      bucketColor: b.color,
      balance: checkAmount(b.balance ?? 0, "A bucket's balance"),
    })),
    totalReceivable: sum(receivables.map((r) => r.amountDue)),
    overdueReceivable: sum(overdue.map((r) => r.amountDue)),
    overdueCount: overdue.length,
    currentReceivable: sum(current.map((r) => r.amountDue)),
    currentCount: current.length,
    receivableBookingCount: receivables.length,
    clientReceivables: byClient(receivables),
  };
}
