// Money: the dashboard, expenses and their categories, reports, allocation buckets and rules,
// payment and payout settings, Stripe, tax, and a team member's expenses in another studio.
import { bool, listOf, num, optional, shape, text, unwrap, withDefault } from "../normalize";
import { listIn, recordIn, withId } from "./answers";
import { getJson, membershipPath, send } from "./request";

/** YYYY-MM-DD bounds; either may be left open. */
export interface DateRange {
  from?: string;
  to?: string;
}

const str = withDefault(text, "");
const amount = withDefault(num, 0);

const moneyDashboard = shape({
  period: text,
  periodLabel: text,
  collectedInPeriod: amount,
  previousPeriodCollected: num,
  collectedChangePercent: num,
  collectedComparisonLabel: text,
  collectedByMonth: listOf(shape({ month: str, amount })),
  collectedAverage6Months: num,
  rangeCollected: num,
  spentInPeriod: amount,
  spentStudio: amount,
  spentOnJobs: amount,
  spentByCategory: listOf(shape({ categoryId: text, categoryName: withDefault(text, "Uncategorized"), categoryColor: text, amount })),
  netCash: num,
  allocationBuckets: listOf(shape({ bucketId: text, bucketName: withDefault(text, "Bucket"), bucketColor: text, balance: amount })),
  asOf: text,
  totalReceivable: amount,
  overdueReceivable: amount,
  overdueCount: amount,
  currentReceivable: amount,
  currentCount: amount,
  receivableBookingCount: amount,
  clientReceivables: listOf(
    shape({
      clientId: text,
      clientName: withDefault(text, "Unassigned client"),
      totalDue: num,
      bookingCount: amount,
      overdueAmount: num,
      bookings: listOf(
        shape({
          id: str,
          clientId: text,
          clientName: text,
          bookingLabel: text,
          amountDue: amount,
          dueDate: text,
          isOverdue: withDefault(bool, false),
          status: withDefault(text, "pending"),
        }),
      ),
    }),
  ),
});
/** Fields in one spelling; the derived figures (averages, sums) are left to the screen. */
export type MoneyDashboard = ReturnType<typeof moneyDashboard>;

const option = shape({ code: str, name: str });
const paymentSettings = shape({
  configured: withDefault(bool, false),
  payoutRegion: text,
  currencyCode: text,
  regionLabel: text,
  supportsStripeConnect: bool,
  paymentInstructions: text,
  manualPaymentAvailable: bool,
  manualPaymentMethod: text,
  bankName: text,
  bankAccountName: text,
  bankAccountNumberMasked: text,
  mobileMoneyType: text,
  mobileMoneyNumber: text,
  mobileMoneyAccount: text,
  payoutMethod: text,
  payoutBankName: text,
  payoutBankAccountName: text,
  payoutBankAccountNumberMasked: text,
  payoutBankCode: text,
  payoutBankOptions: listOf(option),
  payoutMobileMoneyNumber: text,
  regionSupportsMobileMoneyPayout: bool,
  usePelgoCollectPayments: bool,
  automaticCollectAvailable: bool,
  paystackSettlement: optional(shape({ active: bool, subaccountReady: bool, collectDisclaimer: text, payoutDisclaimer: text })),
  stripeConnect: optional(shape({ connected: bool, chargesEnabled: bool, payoutsEnabled: bool, detailsSubmitted: bool, status: text })),
  stripeConnectCountry: text,
  stripeConnectCountryOptions: listOf(option),
});
/** Read in one spelling, also when the service wraps it in `data`. Account numbers come masked only. */
export type PaymentSettings = ReturnType<typeof paymentSettings>;

export const readPaymentSettings = (body: unknown): PaymentSettings => paymentSettings(unwrap(body, "data"));

/** The fields a save may change, plus the one-time code when the service asks for it. */
export interface PaymentSettingsChange {
  currencyCode?: string;
  manualPaymentMethod?: "bank" | "mobile_money";
  paymentInstructions?: string;
  bankName?: string;
  bankAccountName?: string;
  /** Digits only; never answered back, only masked. */
  bankAccountNumber?: string;
  mobileMoneyType?: "phone" | "till" | "paybill";
  mobileMoneyNumber?: string;
  mobileMoneyAccount?: string;
  payoutMethod?: "bank" | "mobile_money";
  payoutBankName?: string;
  payoutBankAccountName?: string;
  payoutBankCode?: string;
  payoutBankAccountNumber?: string;
  payoutMobileMoneyNumber?: string;
  usePelgoCollectPayments?: boolean;
  stripeConnectCountry?: string | null;
  payoutOtp?: string;
}

export interface Expense {
  id: string;
  title: string;
  amount: number;
  /** YYYY-MM-DD. */
  occurred_on: string;
  note?: string;
  scope: "studio" | "booking";
  booking_id?: string | null;
  booking_label?: string;
  category_id?: string | null;
  /** The team member who logged it for the studio; absent for the studio's own. */
  logged_by_name?: string;
}

/** What the expense dialog sends; the service derives the scope from the booking. */
export interface ExpenseInput {
  title: string;
  amount: number;
  occurred_on: string;
  note: string | null;
  booking_id: string | null;
  category_id: string | null;
}

export interface ExpenseCategory {
  id: string;
  name: string;
  color?: string;
  usage_count?: number;
}

export interface ExpenseQuery extends DateRange {
  booking_id?: string;
  category_id?: string;
}

export interface ReportQuery extends DateRange {
  include?: string[];
  format?: string;
  categories?: string[];
  methods?: string[];
  scope?: string;
  clientId?: string;
}

export interface ReportSettings {
  enabled: boolean;
  /** At most 5 extra addresses. */
  recipients: string[];
  owner_email?: string;
  last_month?: string;
  last_sent_period?: string;
}

export interface AllocationBucket {
  id: string;
  name: string;
  color: string;
  target?: number | null;
  balance?: number;
}

export interface AllocationRule {
  id: string;
  bucket_id: string;
  amount_type: "percentage" | "fixed";
  trigger: "every_payment" | "first_payment";
  /** A fraction 0 … 1 for percentages, an amount for fixed rules. */
  value: number;
  /** Null or absent: the bucket's name. */
  name?: string | null;
  active: boolean;
}

export interface AllocationTransaction {
  type: string;
  amount: number;
  client_name?: string;
  booking_label?: string;
  booking_id?: string;
  rule_name?: string;
  note?: string;
  created_at?: string;
}

export interface TaxSettings {
  vat_rate: number;
  tax_label: string;
  overtime_rounding: "up" | "exact";
}

export interface StripeLink {
  url: string;
  stripeConnect?: PaymentSettings["stripeConnect"];
}

export interface MembershipExpensePage {
  expenses: Expense[];
  total: number;
  count: number;
}

const readExpense = (raw: unknown): Expense => withId<Expense>(recordIn(raw, "expense"));

export async function getMoneyDashboard(range: DateRange): Promise<MoneyDashboard> {
  return moneyDashboard(await getJson("/money/dashboard", { from: range.from, to: range.to }));
}

export async function listExpenses(q: ExpenseQuery): Promise<Expense[]> {
  const body = await getJson("/money/expenses", { from: q.from, to: q.to, booking_id: q.booking_id, category_id: q.category_id });
  return listIn(body, "expenses").map(readExpense);
}

export async function createExpense(e: ExpenseInput): Promise<Expense> {
  return readExpense(await send("POST", "/money/expenses", e));
}

export async function updateExpense(expenseId: string, e: Partial<ExpenseInput>): Promise<Expense> {
  return readExpense(await send("PATCH", `/money/expenses/${expenseId}`, e));
}

/** Answers 204 or JSON. */
export async function deleteExpense(expenseId: string): Promise<void> {
  await send("DELETE", `/money/expenses/${expenseId}`);
}

export async function listExpenseCategories(): Promise<ExpenseCategory[]> {
  return listIn<ExpenseCategory>(await getJson("/money/expense-categories"), "categories");
}

export async function createExpenseCategory(c: { name: string; color?: string }): Promise<ExpenseCategory[]> {
  return listIn<ExpenseCategory>(await send("POST", "/money/expense-categories", c), "categories");
}

export async function updateExpenseCategory(categoryId: string, c: { name?: string; color?: string }): Promise<ExpenseCategory[]> {
  return listIn<ExpenseCategory>(await send("PATCH", `/money/expense-categories/${categoryId}`, c), "categories");
}

export async function deleteExpenseCategory(categoryId: string): Promise<ExpenseCategory[]> {
  return listIn<ExpenseCategory>(await send("DELETE", `/money/expense-categories/${categoryId}`), "categories");
}

/** The report files, base64-encoded. */
export async function getMoneyReport(q: ReportQuery): Promise<{ file_name: string; content_base64: string }[]> {
  const body = await getJson("/money/report", {
    from: q.from,
    to: q.to,
    include: q.include,
    format: q.format,
    categories: q.categories,
    methods: q.methods,
    scope: q.scope,
    clientId: q.clientId,
  });
  return listIn(body, "files");
}

export function getReportSettings(): Promise<ReportSettings> {
  return getJson("/money/report-settings");
}

export function updateReportSettings(change: Partial<Pick<ReportSettings, "enabled" | "recipients">>): Promise<ReportSettings> {
  return send("PATCH", "/money/report-settings", change);
}

/** E-mails the report of one month (YYYY-MM) now. */
export function emailMoneyReport(period: string): Promise<{ period: string; recipients: string[] }> {
  return send("POST", "/money/report-email", { period });
}

export async function listBuckets(): Promise<AllocationBucket[]> {
  return listIn(await getJson("/money/allocation-buckets"), "buckets");
}

export function createBucket(b: { name: string; color: string; target?: number | null }): Promise<AllocationBucket> {
  return send("POST", "/money/allocation-buckets", b);
}

export function updateBucket(bucketId: string, b: { name?: string; color?: string; target?: number | null }): Promise<AllocationBucket> {
  return send("PATCH", `/money/allocation-buckets/${bucketId}`, b);
}

export async function deleteBucket(bucketId: string): Promise<void> {
  await send("DELETE", `/money/allocation-buckets/${bucketId}`);
}

/** Moves money out of a bucket; `category_id` books it as an expense of that category. */
export async function withdrawFromBucket(bucketId: string, w: { amount: number; category_id?: string }): Promise<void> {
  await send("POST", `/money/allocation-buckets/${bucketId}/withdraw`, w);
}

export async function listBucketTransactions(bucketId: string): Promise<AllocationTransaction[]> {
  return listIn(await getJson(`/money/allocation-buckets/${bucketId}/transactions`), "transactions");
}

export async function listAllocationTransactions(): Promise<AllocationTransaction[]> {
  return listIn(await getJson("/money/allocation-transactions"), "transactions");
}

export async function listAllocationRules(): Promise<AllocationRule[]> {
  return listIn(await getJson("/money/allocation-rules"), "rules");
}

export function createAllocationRule(r: Omit<AllocationRule, "id">): Promise<AllocationRule> {
  return send("POST", "/money/allocation-rules", r);
}

export function updateAllocationRule(ruleId: string, r: Partial<Omit<AllocationRule, "id">>): Promise<AllocationRule> {
  return send("PATCH", `/money/allocation-rules/${ruleId}`, r);
}

export async function deleteAllocationRule(ruleId: string): Promise<void> {
  await send("DELETE", `/money/allocation-rules/${ruleId}`);
}

export async function getPaymentSettings(): Promise<PaymentSettings> {
  return readPaymentSettings(await getJson("/money/payment-settings"));
}

export async function updatePaymentSettings(change: PaymentSettingsChange): Promise<PaymentSettings> {
  return readPaymentSettings(await send("PATCH", "/money/payment-settings", change));
}

/** Sends a new one-time code; the answer names where it went. */
export async function requestPayoutOtp(): Promise<{ emailHint?: string }> {
  return { emailHint: text(recordIn(await send("POST", "/money/payment-settings/payout-otp"), "data").emailHint) };
}

export function connectStripe(): Promise<StripeLink> {
  return send("POST", "/money/stripe/connect");
}

export function manageStripe(): Promise<StripeLink> {
  return send("POST", "/money/stripe/manage");
}

export async function disconnectStripe(): Promise<PaymentSettings> {
  return readPaymentSettings(await send("POST", "/money/stripe/disconnect"));
}

export function getTaxSettings(): Promise<TaxSettings> {
  return getJson("/money/tax-settings");
}

export function updateTaxSettings(change: Partial<TaxSettings>): Promise<TaxSettings> {
  return send("PATCH", "/money/tax-settings", change);
}

export async function listMembershipExpenses(membershipId: string, q: DateRange & { limit?: number; skip?: number }): Promise<MembershipExpensePage> {
  const body = recordIn(await getJson(membershipPath(membershipId, "expenses"), { from: q.from, to: q.to, limit: q.limit, skip: q.skip }), "data");
  return {
    expenses: listIn(body, "expenses").map(readExpense),
    total: num(body.total) ?? 0,
    count: num(body.count) ?? 0,
  };
}

export async function createMembershipExpense(membershipId: string, e: ExpenseInput): Promise<Expense> {
  return readExpense(await send("POST", membershipPath(membershipId, "expenses"), e));
}

export async function updateMembershipExpense(membershipId: string, expenseId: string, e: Partial<ExpenseInput>): Promise<Expense> {
  return readExpense(await send("PATCH", membershipPath(membershipId, `expenses/${expenseId}`), e));
}

export async function deleteMembershipExpense(membershipId: string, expenseId: string): Promise<void> {
  await send("DELETE", membershipPath(membershipId, `expenses/${expenseId}`));
}

export async function listMembershipExpenseCategories(membershipId: string): Promise<ExpenseCategory[]> {
  return listIn<ExpenseCategory>(await getJson(membershipPath(membershipId, "expense-categories")), "categories");
}
