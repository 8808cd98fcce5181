// Checked reading and rounding of amounts for the bookings and money arithmetic.
//
// Amounts are numbers in major units of the studio's currency. Prices and shares round to whole
// units; percentages to 2 decimals. A product like 1.005 × 100 lands on 100.49999999999999
// in binary floating point, so every rounding first drops that noise (15 significant digits)
// and then rounds half up, which is what a person doing the sum by hand gets.
import { isRecord } from "./json";
import { InputError } from "./inputError";

const denoise = (x: number): number => Number(x.toPrecision(15));

/** Rounds to whole currency units, half up. */
export function roundUnits(x: number): number {
  return Math.round(denoise(x)) + 0;
}

/** Rounds to 2 decimals (shares in percent, fractional quantities, hours), half up. */
export function round2(x: number): number {
  return Math.round(denoise(denoise(x) * 100)) / 100 + 0;
}

export interface AmountLimits {
  /** Highest value allowed (inclusive). */
  max?: number;
  /** Zero refused too. */
  positive?: boolean;
}

/**
 * A number the user or a caller gave: refused unless it is a finite number, not negative (not
 * zero when `positive`) and at most `max`. `label` names it in the message.
 */
export function checkAmount(value: unknown, label: string, limits: AmountLimits = {}): number {
  if (typeof value !== "number" || !Number.isFinite(value)) throw new InputError(`${label} must be a number.`);
  if (value < 0) throw new InputError(`${label} cannot be negative.`);
  if (limits.positive && value === 0) throw new InputError(`${label} must be above 0.`);
  if (limits.max !== undefined && value > limits.max) {
    throw new InputError(`${label} must be at most ${limits.max}.`);
  }
  return value;
}

/**
 * A number field of a service record: absent or null reads as undefined; numbers and numeric
 * text (some answers send amounts as strings) are read; anything else is refused, naming the
 * field, rather than turned into a wrong figure. The sign is kept: the rules that clamp say so.
 */
export function recordNumber(value: unknown, field: string): number | undefined {
  if (value === undefined || value === null || value === "") return undefined;
  const n = typeof value === "number" ? value : typeof value === "string" ? Number(value.trim()) : Number.NaN;
  if (!Number.isFinite(n)) throw new InputError(`${field} is not a number.`);
  return n;
}

/** The objects of a list field of a service record; anything else in it, or a field that is not a list, is passed over. */
export function recordList<T extends object>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter(isRecord) as T[]) : [];
}
