import { describe, expect, it } from "vitest";
import { addRecipient, BAD_EMAIL } from "../../src/studio/money/logic/reportRecipients";
import { taxSettingsToSave, TAX_RATE_INVALID } from "../../src/studio/money/logic/taxSettings";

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
