// The booking form's price computation: packages and add-ons with quantities, location fee and
// extra charges, a fixed or percentage discount, VAT added on top, and the deposit.
import { checkAmount, roundUnits } from "../../../lib/amounts";
import { InputError } from "../../../lib/inputError";

export interface PricedItem {
  price: number;
  /** Packages and add-ons alike; fractional quantities are allowed. */
  quantity: number;
}

export interface QuoteInput {
  packages: PricedItem[];
  addOns: PricedItem[];
  locationFee?: number;
  /** Amounts of the extra-time, extra-people and suggested lines. */
  extraCharges?: number[];
  /** A fixed discount, when one is entered; it wins over the percent. */
  discountAmount?: number;
  discountPercent?: number;
  /** Percent 0 … 100; 0 or absent means no VAT. */
  vatRate?: number;
  /** A fixed deposit, when one is entered; it wins over the percent. */
  depositAmount?: number;
  depositPercent?: number;
}

export interface Quote {
  subtotal: number;
  discount: number;
  net: number;
  vat: number;
  total: number;
  deposit: number;
}

export const TAX_RATE_ERROR = "Enter a tax rate from 0 to 100";

const percent = (value: number | undefined, label: string): number => (value === undefined ? 0 : checkAmount(value, label, { max: 100 }));

function lineSum(items: PricedItem[], what: string): number {
  let sum = 0;
  for (const item of items) {
    const price = checkAmount(item.price, `${what} price`);
    const quantity = checkAmount(item.quantity, `${what} quantity`);
    sum += roundUnits(price * quantity);
  }
  return sum;
}

/** Throws `InputError` with a message for the user when any input is unusable. */
export function computeQuote(input: QuoteInput): Quote {
  const fee = input.locationFee === undefined ? 0 : checkAmount(input.locationFee, "Location fee");
  const extras = (input.extraCharges ?? []).reduce((sum, c) => sum + checkAmount(c, "Extra charge"), 0);
  const subtotal = lineSum(input.packages, "Package") + lineSum(input.addOns, "Add-on") + fee + extras;

  const discount =
    input.discountAmount !== undefined
      ? Math.min(checkAmount(input.discountAmount, "Discount"), subtotal)
      : roundUnits((subtotal * percent(input.discountPercent, "Discount percent")) / 100);
  const net = Math.max(0, subtotal - discount);

  const rate = input.vatRate ?? 0;
  if (typeof rate !== "number" || !Number.isFinite(rate) || rate < 0 || rate > 100) throw new InputError(TAX_RATE_ERROR);
  const vat = rate > 0 ? roundUnits((net * rate) / 100) : 0;
  const total = net + vat;

  const deposit =
    input.depositAmount !== undefined
      ? Math.min(checkAmount(input.depositAmount, "Deposit"), total)
      : roundUnits((total * percent(input.depositPercent, "Deposit percent")) / 100);
  return { subtotal, discount, net, vat, total, deposit };
}
