// The extra-time and extra-people lines of the booking form, from the chosen packages, the
// booked length and headcount, and the studio's pricing rules (or its remembered rates).
import { durationLabel } from "../../../lib/duration";
import type { QuoteLine } from "../../../service/endpoints/bookings";
import { checkAmount, round2, roundUnits } from "../../../lib/amounts";

export interface PackageAllowance {
  durationMinutes?: number;
  isAllDay?: boolean;
  includedHeadcount?: number;
  quantity: number;
}

export interface ExtraLinesInput {
  packages: PackageAllowance[];
  /** Length of the booking; absent when no times are set. */
  bookedMinutes?: number;
  headcount?: number;
  overtimeRounding: "up" | "exact";
  /** Per hour: the studio's overtime rule, else the remembered rate. */
  overtimeRate?: number;
  /** Per guest, or per guest per hour when `extraPersonPerHour`. */
  extraPersonRate?: number;
  extraPersonPerHour?: boolean;
}

export interface ExtraLine extends QuoteLine {
  unit: "per hour" | "per guest" | "per guest per hour";
}

const hoursText = (hours: number): string => durationLabel(Math.round(hours * 60));

function overtimeLine(input: ExtraLinesInput, booked: number | undefined): ExtraLine | undefined {
  if (booked === undefined || input.packages.some((p) => p.isAllDay === true)) return undefined;
  const included = input.packages.reduce((sum, p) => {
    const minutes = checkAmount(p.durationMinutes ?? 0, "Package length");
    const quantity = checkAmount(p.quantity, "Package quantity");
    return sum + minutes * (quantity <= 1 ? 1 : Math.ceil(quantity));
  }, 0);
  // Packages without a length leave nothing to measure overtime against.
  if (included === 0) return undefined;
  const over = round2((booked - included) / 60);
  if (!(over > 0)) return undefined;
  const quantity = input.overtimeRounding === "exact" ? over : Math.ceil(over);
  const rate = input.overtimeRate;
  if (rate === undefined || !(checkAmount(rate, "Overtime rate") > 0)) return undefined;
  return {
    ruleType: "overtime",
    label: `Extra time, ${hoursText(quantity)} beyond the ${hoursText(included / 60)} included`,
    quantity,
    unitAmount: rate,
    amount: roundUnits(quantity * rate),
    unit: "per hour",
  };
}

function extraPeopleLine(input: ExtraLinesInput, booked: number | undefined): ExtraLine | undefined {
  if (input.headcount === undefined) return undefined;
  const headcount = checkAmount(input.headcount, "Headcount");
  const allowances = input.packages.flatMap((p) => (p.includedHeadcount === undefined ? [] : [checkAmount(p.includedHeadcount, "Included headcount")]));
  if (allowances.length === 0) return undefined;
  const included = Math.max(...allowances);
  const people = headcount - included;
  const rate = input.extraPersonRate;
  if (!(people > 0) || rate === undefined || !(checkAmount(rate, "Extra person rate") > 0)) return undefined;
  const label = `Extra ${people} ${people === 1 ? "person" : "people"} over the ${included} included`;
  if (!input.extraPersonPerHour) {
    return { ruleType: "extra_person", label, quantity: people, unitAmount: rate, amount: roundUnits(people * rate), unit: "per guest" };
  }
  if (booked === undefined) return undefined;
  const quantity = round2(people * (booked / 60));
  return {
    ruleType: "extra_person",
    label: `${label}, for ${hoursText(booked / 60)}`,
    quantity,
    unitAmount: rate,
    amount: roundUnits(quantity * rate),
    unit: "per guest per hour",
  };
}

/** Lines without a price are left out. */
export function extraLines(input: ExtraLinesInput): ExtraLine[] {
  const booked = input.bookedMinutes === undefined ? undefined : checkAmount(input.bookedMinutes, "Booked length");
  return [overtimeLine(input, booked), extraPeopleLine(input, booked)].filter((l): l is ExtraLine => l !== undefined);
}
