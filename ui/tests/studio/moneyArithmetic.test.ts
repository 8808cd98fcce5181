import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { formatMoney } from "../../src/lib/money";
import { normalizeBooking } from "../../src/service/endpoints/bookings";
import { getMoneyDashboard } from "../../src/service/endpoints/money";
import { allocatePayment } from "../../src/studio/money/logic/allocation";
import { checkBucketName, checkWithdrawal, describeRule, previewSentence, ruleFor } from "../../src/studio/money/logic/bucketRules";
import { dashboardFigures, type DashboardInput } from "../../src/studio/money/logic/dashboardFigures";
import { dashboardTiles } from "../../src/studio/money/logic/dashboardTiles";
import { localToday } from "../../src/lib/calendarDates";
import { monthLabel, monthsOf, periodRange, previousMonth } from "../../src/studio/money/logic/periods";
import { reportSums } from "../../src/studio/money/logic/reportSums";
import { installFakeHost, makeToken, nowSeconds } from "../support/fakeHost";
import { startLocalService, type LocalService } from "../support/localService";
import { expectCase, fixture } from "./arithmeticFixture";

const ledger = fixture.ledger;
const bookings = ledger.bookings.map(normalizeBooking);
const naira = (n: number) => formatMoney(n, fixture.currency);
const dashboardInput = (over: Partial<DashboardInput> = {}): DashboardInput => ({
  range: fixture.dashboard.range,
  today: ledger.today,
  payments: ledger.payments,
  expenses: ledger.expenses,
  categories: ledger.categories,
  buckets: ledger.buckets,
  bookings,
  ...over,
});

describe("periods", () => {
  it.each(fixture.periods)("$period on $today", (c) => expectCase(c, () => periodRange(c.period, c.today, c.custom)));

  it("takes today from the local clock, whatever the time of day", () => {
    expect(localToday(new Date(2024, 1, 29, 23, 59))).toBe("2024-02-29");
    expect(localToday(new Date(2026, 0, 1, 0, 0))).toBe("2026-01-01");
  });

  it("names the month the monthly e-mail reports on, across a year end", () => {
    expect(previousMonth("2026-01-10")).toBe("2025-12");
    expect(monthLabel(previousMonth("2024-03-31"))).toBe("February 2024");
    expect(monthsOf({ from: "2025-11-15", to: "2026-02-01" })).toEqual(["2025-11", "2025-12", "2026-01", "2026-02"]);
  });
});

describe("buckets and rules", () => {
  it.each(fixture.bucketPreview)("preview: $expected$error", (c) =>
    expectCase(c, () => previewSentence(c.choice, c.bucket, (n) => formatMoney(n, c.currency ?? fixture.currency))),
  );

  it.each(fixture.ruleDescriptions)("$expected", (c) => expect(describeRule(c.rule, naira)).toBe(c.expected));

  it("creates the rule with the percent as a fraction, and refuses what the preview refuses", () => {
    expect(ruleFor("k1", { amountType: "percentage", trigger: "every_payment", value: 20 })).toEqual({
      bucket_id: "k1",
      amount_type: "percentage",
      trigger: "every_payment",
      value: 0.2,
      active: true,
    });
    expect(ruleFor("k2", { amountType: "fixed", trigger: "first_payment", value: 5000 })).toEqual({
      bucket_id: "k2",
      amount_type: "fixed",
      trigger: "first_payment",
      value: 5000,
      active: true,
    });
    expect(() => ruleFor("k1", { amountType: "percentage", trigger: "every_payment", value: 150 })).toThrow("Enter a percentage between 1 and 100.");
  });

  it.each([
    ["  Rent  ", "Rent", undefined],
    ["rent", undefined, "A bucket named “rent” already exists"],
    [" TAX ", undefined, "A bucket named “TAX” already exists"],
    ["   ", undefined, "Give the bucket a name."],
    ["x".repeat(60), "x".repeat(60), undefined],
    ["x".repeat(61), undefined, "A bucket name can have at most 60 characters."],
  ])("bucket name %j", (name, saved, error) => {
    const existing = [{ name: "Tax" }, { name: "RENT" }].filter((b) => !(saved === "Rent" && b.name === "RENT"));
    if (error) expect(() => checkBucketName(name, existing)).toThrow(error);
    else expect(checkBucketName(name, existing)).toBe(saved);
  });

  it.each([
    [500, 500, undefined],
    [0.01, 500, undefined],
    [500.01, 500, "The amount is more than this bucket holds."],
    [0, 500, "The amount must be above 0."],
    [-1, 500, "The amount cannot be negative."],
    ["10", 500, "The amount must be a number."],
  ])("withdrawing %j of %j", (amount, balance, error) => {
    if (error) expect(() => checkWithdrawal(amount, balance)).toThrow(error);
    else expect(checkWithdrawal(amount, balance)).toBe(amount);
  });

  it.each(fixture.allocation)("allocation: $name", (c) => expectCase(c, () => allocatePayment(c.amount, c.rules, c.firstPayment)));
});

describe("dashboard figures on a cash basis", () => {
  it("sums the ledger over the range, with receivables as of today", () => {
    expect(dashboardFigures(dashboardInput())).toEqual(fixture.dashboard.expected);
  });

  it.each(fixture.badLedger)("$name is refused", (c) => expectCase(c, () => dashboardFigures(dashboardInput({ payments: c.payments, expenses: c.expenses }))));

  it("counts nothing over an empty range of an empty studio", () => {
    const f = dashboardFigures(dashboardInput({ payments: [], expenses: [], bookings: [], buckets: [], range: { from: "2024-02-01", to: "2024-02-29" } }));
    expect(f).toMatchObject({ rangeCollected: 0, spentInPeriod: 0, netCash: 0, totalReceivable: 0, clientReceivables: [] });
    expect(f.collectedByMonth).toEqual([{ month: "2024-02", amount: 0 }]);
  });
});

describe("report sections", () => {
  const input = {
    today: ledger.today,
    payments: ledger.payments,
    expenses: ledger.expenses,
    bookings,
    buckets: ledger.buckets,
    movements: ledger.movements,
  };
  it.each(fixture.report)("$name", (c) => expectCase(c, () => reportSums({ ...input, ...c })));

  it("money in over a range equals the dashboard's collected figure for it", () => {
    for (const range of [fixture.dashboard.range, periodRange("this_month", ledger.today), periodRange("ytd", ledger.today)]) {
      const report = reportSums({ ...input, range, include: ["income"] });
      expect(report.income?.total).toBe(dashboardFigures(dashboardInput({ range })).rangeCollected);
    }
  });
});

describe("dashboard tiles from the service's answer", () => {
  let service: LocalService;
  beforeAll(async () => {
    service = await startLocalService();
  });
  afterAll(() => service.close());
  beforeEach(() => {
    const host = installFakeHost();
    host.store.set("auth_tokens", { token: makeToken({ exp: nowSeconds() + 3600 }), refreshToken: "r" });
    service.point();
    service.routes.clear();
  });

  async function tilesFor(body: unknown) {
    service.routes.set("GET /money/dashboard?from=2026-10-01&to=2026-12-15", () => ({ status: 200, body }));
    return dashboardTiles(await getMoneyDashboard(fixture.dashboard.range), naira);
  }

  it("shows the figures the service computed from the ledger", async () => {
    const tiles = await tilesFor(fixture.dashboard.expected);
    expect(tiles).toMatchObject(fixture.dashboard.tiles);
    expect(tiles.clients.map((c) => [c.clientName, c.totalDue, c.overdue])).toEqual([
      ["Ada Obi", 202276, true],
      ["Bola", 25000, false],
      ["Unassigned client", 15000, false],
    ]);
  });

  it("derives what a sparse snake_case answer leaves out", async () => {
    const tiles = await tilesFor({
      collected_by_month: [
        { month: "2026-11", amount: 1000 },
        { month: "2026-12", amount: 2000 },
      ],
      spent_in_period: 5000,
      client_receivables: [
        { client_name: "Zero", bookings: [] },
        {
          client_name: "Ada",
          bookings: [
            { id: "b1", amount_due: 300, is_overdue: true },
            { id: "b2", amount_due: 200 },
          ],
        },
        { client_id: "c3", total_due: 900, booking_count: 1, overdue_amount: 0, bookings: [{ id: "b3", amount_due: 900 }] },
      ],
    });
    expect(tiles).toMatchObject({
      collected: 3000,
      monthlyAverage: 1500,
      spent: 5000,
      spentNote: "Expenses in range",
      netCash: -2000,
      setAside: 0,
      available: -2000,
      availableNote: "Collected − spent",
      availableTone: "negative",
      receivablesText: "3 bookings · 2 clients still owe you",
    });
    expect(tiles.clients.map((c) => [c.clientName, c.totalDue, c.overdueAmount, c.overdue])).toEqual([
      ["Unassigned client", 900, 0, false],
      ["Ada", 500, 300, true],
    ]);
  });

  it("reads an empty answer as an empty studio", async () => {
    expect(await tilesFor({})).toMatchObject({
      collected: 0,
      monthlyAverage: 0,
      spentNote: "No expenses in range",
      available: 0,
      availableTone: "neutral",
      receivablesText: "No open balances on active bookings",
      clients: [],
    });
  });
});
