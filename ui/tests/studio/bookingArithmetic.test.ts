import { describe, expect, it } from "vitest";
import { formatMoney } from "../../src/lib/money";
import { normalizeBooking, type Booking } from "../../src/service/endpoints/bookings";
import { cancelNotice } from "../../src/studio/bookings/logic/cancelNotice";
import { conflictCheckToSend, conflictText } from "../../src/studio/bookings/logic/conflicts";
import { depositPercentShown, depositRequired } from "../../src/studio/bookings/logic/deposit";
import { extraLines } from "../../src/studio/bookings/logic/extraLines";
import { currentDraft, rememberedDepositPercent } from "../../src/studio/bookings/logic/formDraft";
import { invoiceBreakdown, invoiceNumberLabel } from "../../src/studio/bookings/logic/invoiceBreakdown";
import { checkPaymentAmount, paymentActions, paymentProgress } from "../../src/studio/bookings/logic/paymentProgress";
import { defaultPlan, evenShares, planError, shareOfAmount } from "../../src/studio/bookings/logic/planEditor";
import { pricingLockReason } from "../../src/studio/bookings/logic/pricingLock";
import { computeQuote } from "../../src/studio/bookings/logic/quote";
import { scheduleRows } from "../../src/studio/bookings/logic/scheduleRows";
import { walkSchedule } from "../../src/studio/bookings/logic/scheduleWalk";
import { expectCase, fixture } from "./arithmeticFixture";

const naira = (n: number) => formatMoney(n, fixture.currency);

describe("booking form price computation", () => {
  it.each(fixture.quote)("$name", (c) => expectCase(c, () => computeQuote(c.input)));

  it("agrees with the invoice of the booking it creates", () => {
    // The first quote case and the first invoice case describe the same sale.
    const [quote] = fixture.quote;
    const [invoice] = fixture.invoice;
    expect(quote?.expected?.total).toBe(invoice?.expected?.total);
    expect(quote?.expected?.discount).toBe(invoice?.expected?.discount);
    expect(quote?.expected?.deposit).toBe(invoice?.expected?.deposit);
  });

  it.each(fixture.extraLines)("extra lines: $name", (c) => expectCase(c, () => extraLines(c.input)));
});

describe("deposit rules", () => {
  it.each(fixture.deposit)("total $total, $depositPercent %, stored $depositAmount → $expected", (c) => {
    const deposit = depositRequired(c.total, c.depositPercent, c.depositAmount);
    expect(deposit).toBe(c.expected);
    expect(depositPercentShown(c.total, deposit, c.depositPercent)).toBe(c.percentShown ?? undefined);
  });
});

describe("invoice breakdown", () => {
  it.each(fixture.invoice)("$name", (c) => expectCase(c, () => invoiceBreakdown(normalizeBooking(c.booking))));

  it.each(fixture.invoiceNumbers)("invoice number $number", (c) => expectCase(c, () => invoiceNumberLabel(c.number)));
});

describe("payment schedule", () => {
  function walk(raw: Record<string, unknown>, today: string) {
    const booking: Booking = normalizeBooking(raw);
    const inv = invoiceBreakdown(booking);
    const rows = scheduleRows(booking, inv.total, inv.deposit);
    return { booking, inv, walked: walkSchedule(rows, inv.paid, today) };
  }

  it.each(fixture.schedule)("$name", (c) => {
    const { booking, inv, walked } = walk(c.booking, c.today);
    const { actions, progress, ...expectedWalk } = c.expected;
    expect(walked).toEqual(expectedWalk);
    const hasPlan = (booking.paymentSchedule ?? []).length > 0;
    expect(paymentActions(inv.balance, walked, hasPlan).map(({ label, type, amount, successText }) => ({ label, type, amount, successText }))).toEqual(actions);
    expect(paymentProgress(inv.total, inv.paid, walked.anyOverdue, naira).text).toBe(progress);
    expect(walked.rows.reduce((s, r) => s + r.amount, 0)).toBe(inv.total);
  });

  it("keeps the rows summing to the total for every even split of an awkward total", () => {
    for (let n = 1; n <= 12; n++) {
      const plan = evenShares(n).map((percent, i) => ({ label: `Part ${i + 1}`, percent, dueOn: "immediately" as const }));
      expect(planError(plan)).toBeUndefined();
      const rows = scheduleRows(normalizeBooking({ _id: "x", totalAmount: 99_999, paymentSchedule: plan }), 99_999, 0);
      expect(rows.reduce((s, r) => s + r.amount, 0)).toBe(99_999);
      expect(rows.every((r) => r.amount >= 0)).toBe(true);
    }
  });

  it.each(fixture.paymentProgress)("progress of $paid paid of $total", (c) => {
    const p = paymentProgress(c.total, c.paid, c.anyOverdue, naira);
    expect(p.text).toBe(c.text);
    expect(p.fraction).toBe(c.fraction);
  });

  it.each([
    [0, 0, ["This booking will be marked as cancelled. You can restore it later from the Cancelled tab."]],
    [50000, 0, ["₦50,000 was collected in full."]],
    [50000, 310394, ["₦50,000 was collected (₦310,394 still outstanding)."]],
  ])("cancelling with %j paid and %j due", (paid, balance, first) => {
    const notice = cancelNotice(paid, balance, naira);
    expect(notice.slice(0, 1)).toEqual(first);
    expect(notice.slice(1)).toEqual(
      paid > 0
        ? [
            "Cancelling does not refund the client — handle any refund outside Pelgo.",
            "The client will lose access to the invoice link and gallery.",
            "You can restore this booking later from the Cancelled tab.",
          ]
        : [],
    );
  });

  it("a recorded payment must be a positive number", () => {
    expect(checkPaymentAmount(250.5)).toBe(250.5);
    for (const [value, message] of [
      [0, "Amount must be above 0."],
      [-1, "Amount cannot be negative."],
      ["12", "Amount must be a number."],
      [Number.NaN, "Amount must be a number."],
    ] as const) {
      expect(() => checkPaymentAmount(value)).toThrow(message);
    }
  });
});

describe("editing an installment plan", () => {
  it.each(fixture.planErrors)("$expected", (c) => expect(planError(c.plan)).toBe(c.expected ?? undefined));
  it.each(fixture.defaultPlans)("default plan from $depositPercent %", (c) => expect(defaultPlan(c.depositPercent, c.dueDate)).toEqual(c.expected));
  it.each(fixture.evenShares)("even split into $count", (c) => expectCase(c, () => evenShares(c.count)));
  it.each(fixture.amountShares)("$amount of $total as a share", (c) => expectCase(c, () => shareOfAmount(c.amount, c.total)));
});

describe("conflict check", () => {
  it.each(fixture.conflicts)("$expected", (c) => expect(conflictText(c.conflicts, c.blockedDate)).toBe(c.expected ?? undefined));

  it("sends a check only with a calendar and a date, and not twice for the same question", () => {
    const check = { calendarId: "cal1", eventDate: "2026-12-24", eventTime: "10:00", isAllDay: false };
    expect(conflictCheckToSend({ ...check, calendarId: undefined }, undefined)).toBeUndefined();
    expect(conflictCheckToSend({ ...check, eventDate: "" }, undefined)).toBeUndefined();
    const first = conflictCheckToSend(check, undefined);
    expect(first).toEqual(check);
    expect(conflictCheckToSend({ ...check }, first)).toBeUndefined();
    expect(conflictCheckToSend({ ...check, eventTime: "11:00" }, first)).toEqual({ ...check, eventTime: "11:00" });
    expect(conflictCheckToSend({ ...check, excludeBookingId: "b1" }, first)).toEqual({ ...check, excludeBookingId: "b1" });
  });
});

describe("form draft and pricing lock", () => {
  it("restores only drafts of the current shape", () => {
    const draft = { schemaVersion: 5, title: "Obi wedding" };
    expect(currentDraft(draft)).toBe(draft);
    for (const stale of [{ schemaVersion: 4, title: "x" }, { title: "x" }, null, "draft", { schemaVersion: "5" }]) {
      expect(currentDraft(stale)).toBeUndefined();
    }
  });

  it.each([
    [30, 30],
    ["75", 75],
    [0, 0],
    [100, 100],
    [undefined, 100],
    [null, 100],
    [101, 100],
    [-5, 100],
    [33.5, 100],
    ["abc", 100],
    ["", 100],
  ])("remembered deposit percent %j reads %j", (stored, percent) => expect(rememberedDepositPercent(stored)).toBe(percent));

  it.each([
    [{ status: "cancelled", invoiceSharedAt: "2026-12-01", amountPaid: 100 }, "This booking is cancelled."],
    [{ status: "active", invoiceSharedAt: "2026-12-01", amountPaid: 0 }, "The client already has this invoice, so its pricing is locked."],
    [{ status: "active", invoiceSharedAt: null, amountPaid: 100 }, "Pricing locks once a payment is confirmed."],
    [{ status: "active", invoiceSharedAt: null, amountPaid: 0 }, undefined],
  ])("pricing lock of %j", (b, reason) => expect(pricingLockReason(b)).toBe(reason));
});
