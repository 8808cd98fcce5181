import { describe, expect, it } from "vitest";
import { addRecipient, BAD_EMAIL } from "../../src/studio/money/logic/reportRecipients";
import { taxSettingsToSave, TAX_RATE_INVALID } from "../../src/studio/money/logic/taxSettings";
import { readPaymentSettings, type PaymentSettings } from "../../src/service/endpoints/money";
import { initialPaymentForm, manualComplete, otpDigits, paymentChanges, payoutComplete, type PaymentForm } from "../../src/studio/money/logic/paymentForm";

describe("monthly report recipients", () => {
  const four = ["a@studio.ng", "b@studio.ng", "c@studio.ng", "d@studio.ng"];

  it.each([
    ["  Ada@Example.COM ", [], ["ada@example.com"], undefined],
    ["e@studio.ng", four, [...four, "e@studio.ng"], undefined],
    ["f@studio.ng", [...four, "e@studio.ng"], [...four, "e@studio.ng"], undefined],
    ["B@Studio.ng", four, four, undefined],
    ["Owner@Studio.ng", [], [], undefined],
    ["ada@example", [], [], BAD_EMAIL],
    ["ada example@x.com", [], [], BAD_EMAIL],
    ["", [], [], BAD_EMAIL],
  ])("adding %j", (typed, before, after, error) => {
    expect(addRecipient(before, typed, "owner@studio.ng")).toEqual(error ? { recipients: after, error } : { recipients: after });
  });
});

describe("tax settings", () => {
  it.each([
    ["7.5", " VAT ", { vat_rate: 7.5, tax_label: "VAT", overtime_rounding: "up" }],
    ["0", "", { vat_rate: 0, tax_label: "VAT", overtime_rounding: "up" }],
    ["100", "GST", { vat_rate: 100, tax_label: "GST", overtime_rounding: "up" }],
  ])("saves rate %j with label %j", (rate, label, saved) => expect(taxSettingsToSave(rate, label, "up")).toEqual(saved));

  it.each(["", "abc", "-1", "100.5", "7,5"])("refuses rate %j", (rate) => {
    expect(() => taxSettingsToSave(rate, "VAT", "exact")).toThrow(TAX_RATE_INVALID);
  });
});

describe("payment settings form", () => {
  const form = (s: Partial<PaymentSettings>) => initialPaymentForm(readPaymentSettings(s));

  it.each([
    [
      { payoutRegion: "KE", currencyCode: "kes" },
      { region: "ROW", currency: "KES", manualMethod: "mobile_money", payoutMethod: "bank" },
    ],
    [{ payoutRegion: "XX" }, { region: "NG", currency: "NGN", manualMethod: "bank", payoutMethod: "bank" }],
    [
      { payoutRegion: "NG", mobileMoneyNumber: "0801", payoutMobileMoneyNumber: "0802" },
      { region: "NG", currency: "NGN", manualMethod: "mobile_money", payoutMethod: "mobile_money" },
    ],
    [
      { payoutRegion: "GH", bankName: "Ecobank", bankAccountName: "Ada" },
      { region: "ROW", currency: "NGN", manualMethod: "bank", payoutMethod: "bank" },
    ],
    [
      { payoutRegion: "ROW", manualPaymentMethod: "mobile_money", payoutMethod: "mobile_money" },
      { region: "ROW", currency: "NGN", manualMethod: "mobile_money", payoutMethod: "mobile_money" },
    ],
  ])("starts from %j", (settings, expected) => {
    const f = form(settings);
    expect({ region: f.region, currency: f.currency, manualMethod: f.manualMethod, payoutMethod: f.payoutMethod }).toEqual(expected);
    expect([f.bankAccountNumber, f.payoutBankAccountNumber]).toEqual(["", ""]);
  });

  const saved: Partial<PaymentSettings> = {
    payoutRegion: "NG",
    currencyCode: "NGN",
    manualPaymentMethod: "bank",
    bankName: "GTBank",
    bankAccountName: "Ada",
    bankAccountNumberMasked: "••••6789",
    payoutMethod: "bank",
    payoutBankName: "GTBank",
    payoutBankCode: "058",
    payoutBankAccountName: "Ada",
    payoutBankAccountNumberMasked: "••••4321",
    paymentInstructions: "Pay me",
  };
  it.each<[string, Partial<PaymentForm>, object]>([
    ["nothing changed", {}, {}],
    ["a bank account number, digits only", { bankAccountNumber: "012-345 6789" }, { bankAccountNumber: "0123456789" }],
    [
      "manual mobile money on paybill",
      { manualMethod: "mobile_money", mobileMoneyType: "paybill", mobileMoneyNumber: " 4000 ", mobileMoneyAccount: "A1" },
      { manualPaymentMethod: "mobile_money", mobileMoneyType: "paybill", mobileMoneyNumber: "4000", mobileMoneyAccount: "A1" },
    ],
    [
      "rest of world, manual: only the instructions",
      { region: "ROW", bankName: "Other", paymentInstructions: " Wire me " },
      { paymentInstructions: "Wire me" },
    ],
    [
      "a payout bank typed by name",
      { automatic: true, payoutBankCode: "", payoutBankName: "Kuda", payoutBankAccountNumber: "1111222233" },
      { payoutBankName: "Kuda", payoutBankAccountNumber: "1111222233" },
    ],
    [
      "a payout bank from the list",
      { automatic: true, payoutBankCode: "057", payoutBankName: "Zenith Bank" },
      { payoutBankName: "Zenith Bank", payoutBankCode: "057" },
    ],
    ["the Stripe country cleared", { region: "ROW", stripeCountry: "" }, {}],
  ])("sends %s", (_, change, sent) => {
    const f = { ...form(saved), ...change };
    expect(paymentChanges(f, readPaymentSettings(saved))).toEqual(sent);
  });

  it("needs complete details, where a masked number stands in for a typed one", () => {
    const s = readPaymentSettings(saved);
    expect(manualComplete(form(saved), s)).toBe(true);
    expect(manualComplete(form(saved), readPaymentSettings({ ...saved, bankAccountNumberMasked: undefined }))).toBe(false);
    expect(manualComplete({ ...form(saved), region: "ROW", paymentInstructions: " " }, s)).toBe(false);
    expect(manualComplete({ ...form(saved), manualMethod: "mobile_money", mobileMoneyNumber: "1", mobileMoneyType: "paybill" }, s)).toBe(false);
    expect(payoutComplete({ ...form(saved), payoutBankAccountName: "" }, s)).toBe(false);
    expect(payoutComplete({ ...form(saved), payoutMethod: "mobile_money", payoutMobileMoneyNumber: "0803" }, s)).toBe(true);
    expect(["123456", "12 34 56", "123-456", "12345", "1234567"].map(otpDigits)).toEqual(["123456", "123456", "123456", undefined, undefined]);
  });
});
