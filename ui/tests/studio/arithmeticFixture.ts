// The shared cases of the bookings and money arithmetic (tests/fixtures/booking-arithmetic.json),
// typed for the tests. Error cases deliberately carry values of the wrong type.
import { expect } from "vitest";
import raw from "../fixtures/booking-arithmetic.json";
import type { PaymentInstallment } from "../../src/service/endpoints/bookings";
import type { AllocationRule, AllocationTransaction, ExpenseCategory } from "../../src/service/endpoints/money";
import type { ExtraLine, ExtraLinesInput } from "../../src/studio/bookings/logic/extraLines";
import type { InvoiceBreakdown } from "../../src/studio/bookings/logic/invoiceBreakdown";
import type { Quote, QuoteInput } from "../../src/studio/bookings/logic/quote";
import type { RuleChoice } from "../../src/studio/money/logic/bucketRules";
import type { DashboardFigures } from "../../src/studio/money/logic/dashboardFigures";
import type { DashboardTiles } from "../../src/studio/money/logic/dashboardTiles";
import { InputError } from "../../src/lib/inputError";
import type { ExpenseEntry, ReceivedPayment } from "../../src/studio/money/logic/ledger";
import type { DateRange, Period } from "../../src/studio/money/logic/periods";
import type { ReportInput, ReportSums } from "../../src/studio/money/logic/reportSums";

/** A case expects either a result or the message of the error it must raise. */
type Case<I, O> = I & { name?: string } & ({ expected: O; error?: undefined } | { error: string; expected?: undefined });
type RawBooking = Record<string, unknown>;

export interface ArithmeticFixture {
  currency: string;
  quote: Case<{ input: QuoteInput }, Quote>[];
  extraLines: Case<{ input: ExtraLinesInput }, ExtraLine[]>[];
  deposit: { total: number; depositPercent: number; depositAmount: number; expected: number; percentShown: number | null }[];
  invoice: Case<{ booking: RawBooking }, Partial<InvoiceBreakdown>>[];
  invoiceNumbers: Case<{ number: number | string }, string>[];
  schedule: {
    name: string;
    today: string;
    booking: RawBooking;
    expected: {
      rows: { label: string; amount: number; dueDate?: string; settled: boolean; outstanding: number; overdue: boolean }[];
      nextIndex?: number;
      position?: string;
      anyOverdue: boolean;
      actions: { label: string; type: string; amount: number; successText: string }[];
      progress: string;
    };
  }[];
  planErrors: { plan: PaymentInstallment[]; expected: string | null }[];
  defaultPlans: { depositPercent: number; dueDate?: string; expected: PaymentInstallment[] }[];
  evenShares: Case<{ count: number }, number[]>[];
  amountShares: Case<{ amount: number; total: number }, number>[];
  conflicts: { conflicts: RawBooking[]; blockedDate: unknown; expected: string | null }[];
  paymentProgress: { total: number; paid: number; anyOverdue: boolean; fraction: number; text: string }[];
  bucketPreview: Case<{ choice: RuleChoice; bucket: string; currency?: string }, string>[];
  ruleDescriptions: { rule: Pick<AllocationRule, "amount_type" | "trigger" | "value">; expected: string }[];
  allocation: Case<{ amount: number; firstPayment: boolean; rules: AllocationRule[] }, { ruleId: string; bucketId: string; amount: number }[]>[];
  periods: Case<{ today: string; period: Period; custom?: Partial<DateRange> }, DateRange>[];
  ledger: {
    today: string;
    payments: ReceivedPayment[];
    expenses: ExpenseEntry[];
    categories: ExpenseCategory[];
    buckets: { id: string; name: string; color: string; balance: number }[];
    movements: Pick<AllocationTransaction, "type" | "amount" | "created_at">[];
    bookings: RawBooking[];
  };
  dashboard: { range: DateRange; expected: DashboardFigures; tiles: Omit<DashboardTiles, "clients"> };
  report: Case<Omit<ReportInput, "today" | "payments" | "expenses" | "bookings" | "buckets" | "movements">, ReportSums>[];
  badLedger: { name: string; payments: ReceivedPayment[]; expenses: ExpenseEntry[]; error: string }[];
}

export const fixture = raw as unknown as ArithmeticFixture;

/** Checks one case: the error it names (as an `InputError`), else the expected result. */
export function expectCase<O>(c: { expected?: O; error?: string }, run: () => unknown): void {
  if (c.error === undefined) {
    expect(run()).toEqual(c.expected);
    return;
  }
  let thrown: unknown;
  try {
    run();
  } catch (e) {
    thrown = e;
  }
  expect(thrown).toBeInstanceOf(InputError);
  expect((thrown as Error).message).toBe(c.error);
}
