// The deposit a booking requires, from its stored percent and amount.
import { roundUnits } from "../../../lib/amounts";

/**
 * With a percent in (0, 100] the deposit is that share of the total; a stored amount replaces
 * it only when it is positive and neither above the total nor above the share (so an amount
 * left from an earlier, larger price never asks for more). Without a usable percent a positive
 * stored amount counts, capped at the total; otherwise no deposit.
 */
export function depositRequired(total: number, depositPercent = 0, depositAmount = 0): number {
  if (depositPercent > 0 && depositPercent <= 100) {
    const share = roundUnits((total * depositPercent) / 100);
    return depositAmount > 0 && depositAmount <= total && depositAmount <= share ? depositAmount : share;
  }
  return depositAmount > 0 ? Math.min(depositAmount, total) : 0;
}

/** The percent shown beside the deposit: the stored one when usable, else the deposit's share of the total. */
export function depositPercentShown(total: number, deposit: number, depositPercent = 0): number | undefined {
  if (depositPercent > 0 && depositPercent <= 100) return depositPercent;
  if (total > 0 && deposit > 0) return Math.min(100, roundUnits((deposit * 100) / total));
  return undefined;
}
