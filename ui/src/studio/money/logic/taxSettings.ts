// The tax settings form: what it saves, or why it cannot.
import type { TaxSettings } from "../../../service/endpoints/money";
import { InputError } from "../../../lib/inputError";

export const TAX_RATE_INVALID = "Enter a valid tax rate (0–100)";

/** The rate as typed (a number from 0 to 100), the label (empty becomes "VAT") and the overtime rounding. */
export function taxSettingsToSave(rateText: string, label: string, rounding: TaxSettings["overtime_rounding"]): TaxSettings {
  const text = rateText.trim();
  const rate = text === "" ? Number.NaN : Number(text);
  if (!Number.isFinite(rate) || rate < 0 || rate > 100) throw new InputError(TAX_RATE_INVALID);
  return { vat_rate: rate, tax_label: label.trim() || "VAT", overtime_rounding: rounding };
}
