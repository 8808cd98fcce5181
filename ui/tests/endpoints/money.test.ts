import { describe, expect, it } from "vitest";
import * as m from "../../src/service/endpoints/money";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const expense: m.ExpenseInput = { title: "Fuel", amount: 12000, occurred_on: "2026-04-02", note: null, booking_id: "b1", category_id: "k1" };
const rule = { bucket_id: "bk1", amount_type: "percentage", trigger: "every_payment", value: 0.1, active: true } as const;
const MS = "/team-members/memberships/ms1";

describe("money rows", () => {
  catalogueTable([
    row(() => m.getMoneyDashboard({ from: "2026-04-01", to: "2026-04-30" }), "GET", "/money/dashboard?from=2026-04-01&to=2026-04-30"),
    row(() => m.getMoneyDashboard({ to: "2026-04-30" }), "GET", "/money/dashboard?to=2026-04-30"),
    row(
      () => m.listExpenses({ from: "2026-04-01", to: "2026-04-30", booking_id: "b1", category_id: "k1" }),
      "GET",
      "/money/expenses?from=2026-04-01&to=2026-04-30&booking_id=b1&category_id=k1",
    ),
    row(() => m.createExpense(expense), "POST", "/money/expenses", expense),
    row(() => m.updateExpense("x1", { amount: 9000 }), "PATCH", "/money/expenses/x1", { amount: 9000 }),
    row(() => m.deleteExpense("x1"), "DELETE", "/money/expenses/x1"),
    row(() => m.listExpenseCategories(), "GET", "/money/expense-categories"),
    row(() => m.createExpenseCategory({ name: "Travel", color: "#4C86A8" }), "POST", "/money/expense-categories", { name: "Travel", color: "#4C86A8" }),
    row(() => m.updateExpenseCategory("k1", { name: "Gear" }), "PATCH", "/money/expense-categories/k1", { name: "Gear" }),
    row(() => m.deleteExpenseCategory("k1"), "DELETE", "/money/expense-categories/k1"),
    row(
      () =>
        m.getMoneyReport({
          from: "2026-01-01",
          to: "2026-03-31",
          include: ["income", "expenses"],
          format: "csv",
          categories: ["k1", "k2"],
          methods: ["cash"],
          scope: "all",
          clientId: "c1",
        }),
      "GET",
      "/money/report?from=2026-01-01&to=2026-03-31&include=income,expenses&format=csv&categories=k1,k2&methods=cash&scope=all&clientId=c1",
    ),
    row(() => m.getMoneyReport({ include: ["income"], categories: [] }), "GET", "/money/report?include=income"),
    row(() => m.getReportSettings(), "GET", "/money/report-settings"),
    row(() => m.updateReportSettings({ enabled: true, recipients: ["a@b.c"] }), "PATCH", "/money/report-settings", { enabled: true, recipients: ["a@b.c"] }),
    row(() => m.emailMoneyReport("2026-03"), "POST", "/money/report-email", { period: "2026-03" }),
    row(() => m.listBuckets(), "GET", "/money/allocation-buckets"),
    row(() => m.createBucket({ name: "Tax", color: "#EF6461", target: 500000 }), "POST", "/money/allocation-buckets", {
      name: "Tax",
      color: "#EF6461",
      target: 500000,
    }),
    row(() => m.updateBucket("bk1", { target: null }), "PATCH", "/money/allocation-buckets/bk1", { target: null }),
    row(() => m.deleteBucket("bk1"), "DELETE", "/money/allocation-buckets/bk1"),
    row(() => m.withdrawFromBucket("bk1", { amount: 1000, category_id: "k1" }), "POST", "/money/allocation-buckets/bk1/withdraw", {
      amount: 1000,
      category_id: "k1",
    }),
    row(() => m.listBucketTransactions("bk1"), "GET", "/money/allocation-buckets/bk1/transactions"),
    row(() => m.listAllocationTransactions(), "GET", "/money/allocation-transactions"),
    row(() => m.listAllocationRules(), "GET", "/money/allocation-rules"),
    row(() => m.createAllocationRule(rule), "POST", "/money/allocation-rules", rule),
    row(() => m.updateAllocationRule("r1", { active: false }), "PATCH", "/money/allocation-rules/r1", { active: false }),
    row(() => m.deleteAllocationRule("r1"), "DELETE", "/money/allocation-rules/r1"),
    row(() => m.getPaymentSettings(), "GET", "/money/payment-settings"),
    row(() => m.updatePaymentSettings({ payoutBankCode: "058", payoutOtp: "123456" }), "PATCH", "/money/payment-settings", {
      payoutBankCode: "058",
      payoutOtp: "123456",
    }),
    row(() => m.requestPayoutOtp(), "POST", "/money/payment-settings/payout-otp"),
    row(() => m.connectStripe(), "POST", "/money/stripe/connect"),
    row(() => m.manageStripe(), "POST", "/money/stripe/manage"),
    row(() => m.disconnectStripe(), "POST", "/money/stripe/disconnect"),
    row(() => m.getTaxSettings(), "GET", "/money/tax-settings"),
    row(() => m.updateTaxSettings({ vat_rate: 7.5, tax_label: "VAT" }), "PATCH", "/money/tax-settings", { vat_rate: 7.5, tax_label: "VAT" }),
    row(
      () => m.listMembershipExpenses("ms1", { from: "2026-04-01", to: "2026-04-30", limit: 20, skip: 20 }),
      "GET",
      `${MS}/expenses?from=2026-04-01&to=2026-04-30&limit=20&skip=20`,
    ),
    row(() => m.createMembershipExpense("ms1", expense), "POST", `${MS}/expenses`, expense),
    row(() => m.updateMembershipExpense("ms1", "x1", { note: "taxi" }), "PATCH", `${MS}/expenses/x1`, { note: "taxi" }),
    row(() => m.deleteMembershipExpense("ms1", "x1"), "DELETE", `${MS}/expenses/x1`),
    row(() => m.listMembershipExpenseCategories("ms1"), "GET", `${MS}/expense-categories`),
  ]);
});

describe("money answers in one spelling", () => {
  it.each([
    ["camelCase", { configured: true, currencyCode: "GHS", stripeConnect: { chargesEnabled: true } }],
    ["snake_case", { configured: true, currency_code: "GHS", stripe_connect: { charges_enabled: true } }],
    ["wrapped in data", { data: { configured: true, currency_code: "GHS", stripe_connect: { charges_enabled: true } } }],
  ])("payment settings sent in %s", async (_label, answer) => {
    signedInHost();
    recordRequests(() => jsonResponse(200, answer));
    const s = await m.getPaymentSettings();
    expect(s).toMatchObject({ configured: true, currencyCode: "GHS", stripeConnect: { chargesEnabled: true } });
    expect(s.payoutBankOptions).toEqual([]);
  });

  it("the dashboard reads snake_case keys and fills the documented defaults", async () => {
    signedInHost();
    recordRequests(() =>
      jsonResponse(200, {
        collected_in_period: 250000,
        spent_by_category: [{ category_id: "k1", amount: 4000 }],
        client_receivables: [{ client_id: "c1", bookings: [{ id: "b1", amount_due: 9000, is_overdue: true }] }],
      }),
    );
    const d = await m.getMoneyDashboard({});
    expect(d.collectedInPeriod).toBe(250000);
    expect(d.spentByCategory).toEqual([{ categoryId: "k1", categoryName: "Uncategorized", categoryColor: undefined, amount: 4000 }]);
    expect(d.clientReceivables[0]).toMatchObject({ clientName: "Unassigned client", bookings: [{ amountDue: 9000, isOverdue: true, status: "pending" }] });
  });

  it("a team member's expenses page reads its totals; expenses carry their id", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { expenses: [{ _id: "x1", title: "Fuel" }], total: 12000, count: 1 }));
    expect(await m.listMembershipExpenses("ms1", {})).toMatchObject({ expenses: [{ id: "x1" }], total: 12000, count: 1 });
  });

  it("the one-time code request names where the code went", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { emailHint: "a***@studio.ng" }));
    expect(await m.requestPayoutOtp()).toEqual({ emailHint: "a***@studio.ng" });
  });
});
