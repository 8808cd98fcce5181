import { afterEach, describe, expect, it } from "vitest";
import {
  cleanAmount,
  currencyCode,
  currencyLocale,
  currencySymbol,
  displayAmount,
  formatCompact,
  formatMoney,
  maskedCompact,
  maskedMoney,
  parseAmount,
  setCurrencyCode,
} from "../src/lib/money";
import { durationLabel } from "../src/lib/duration";

afterEach(() => setCurrencyCode("NGN"));

describe("money formats", () => {
  it.each([
    [100000, "NGN", "₦100,000"],
    [12.5, "USD", "$12.5"],
    [1234.567, "GBP", "£1,234.57"],
    [0, "KES", "KSh0"],
    [2500, "GHS", "GH₵2,500"],
    [99.99, "EUR", "€99.99"],
    [1000, "CAD", "CA$1,000"],
  ])("formatMoney(%s, %s) = %s", (amount, code, text) => {
    expect(formatMoney(amount, code)).toBe(text);
  });

  it.each([
    [1_250_000, "1.3m"],
    [1_000_000, "1m"],
    [-1_250_000, "-1.3m"],
    [2_000_000_000, "2000m"],
    [999_499, "999k"],
    [1_000, "1k"],
    [-4_600, "-5k"],
    [999, "999"],
    [12.6, "13"],
    [0, "0"],
  ])("formatCompact(%s) = %s", (amount, text) => {
    expect(formatCompact(amount)).toBe(text);
  });

  it("uses the formatter's symbol and the 'en' locale for other codes", () => {
    expect(currencySymbol("JPY")).toBe("¥");
    expect(currencyLocale("JPY")).toBe("en");
    expect(formatMoney(1500, "JPY")).toBe("¥1,500");
    expect(currencySymbol("ZZZ")).toBe("ZZZ");
  });

  it("keeps the code trimmed and upper-case, ignoring empty values", () => {
    setCurrencyCode(" usd ");
    expect(currencyCode()).toBe("USD");
    setCurrencyCode("   ");
    expect(currencyCode()).toBe("USD");
    expect(formatMoney(5)).toBe("$5");
  });

  it("masks full and short amounts", () => {
    expect(maskedMoney(5, true)).toBe("••••••");
    expect(maskedCompact(5_000, true)).toBe("••••");
    expect(maskedCompact(5_000, false)).toBe("5k");
  });
});

describe("amount input", () => {
  it.each([
    ["12,345.678", "12345.67", "12,345.67", 12345.67],
    ["1.2.3", "1.23", "1.23", 1.23],
    ["₦ 1000000", "1000000", "1,000,000", 1_000_000],
    ["12.", "12.", "12.", 12],
    [".5", ".5", ".5", 0.5],
    ["abc", "", "", undefined],
    ["", "", "", undefined],
    [".", ".", ".", undefined],
  ])("%s → clean %s, display %s, parse %s", (typed, clean, shown, parsed) => {
    expect(cleanAmount(typed)).toBe(clean);
    expect(displayAmount(typed)).toBe(shown);
    expect(parseAmount(typed)).toBe(parsed);
  });
});

describe("duration label", () => {
  it.each([
    [0, "0mins"],
    [45, "45mins"],
    [60, "1hr"],
    [61, "1hr 1mins"],
    [120, "2hrs"],
    [150, "2hrs 30mins"],
  ])("%s minutes read %s", (m, text) => expect(durationLabel(m)).toBe(text));
});
