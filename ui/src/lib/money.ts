// Amounts are plain numbers in major units of the studio's currency.

const SYMBOLS: Record<string, string> = {
  NGN: "₦",
  KES: "KSh",
  GHS: "GH₵",
  ZAR: "R",
  USD: "$",
  GBP: "£",
  EUR: "€",
  CAD: "CA$",
  AUD: "A$",
};
const LOCALES: Record<string, string> = {
  NGN: "en-NG",
  KES: "en-KE",
  GHS: "en-GH",
  ZAR: "en-ZA",
  USD: "en-US",
  GBP: "en-GB",
  EUR: "en-GB",
  CAD: "en-CA",
  AUD: "en-AU",
};

export const DEFAULT_CURRENCY = "NGN";
export const MASK_FULL = "••••••";
export const MASK_SHORT = "••••";

let currentCode = DEFAULT_CURRENCY;

export function currencyCode(): string {
  return currentCode;
}

/** Trims and upper-cases; an empty value leaves the code unchanged. */
export function setCurrencyCode(code: string): void {
  const c = code.trim().toUpperCase();
  if (c) currentCode = c;
}

export function currencySymbol(code = currentCode): string {
  const known = SYMBOLS[code];
  if (known) return known;
  try {
    const part = new Intl.NumberFormat("en", { style: "currency", currency: code }).formatToParts(0).find((p) => p.type === "currency");
    return part?.value ?? code;
  } catch {
    return code;
  }
}

export function currencyLocale(code = currentCode): string {
  return LOCALES[code] ?? "en";
}

export function formatMoney(amount: number, code = currentCode): string {
  const n = new Intl.NumberFormat(currencyLocale(code), { minimumFractionDigits: 0, maximumFractionDigits: 2 });
  const text = n.format(Math.abs(amount));
  return `${amount < 0 ? "-" : ""}${currencySymbol(code)}${text}`;
}

export function formatCompact(amount: number): string {
  const abs = Math.abs(amount);
  const sign = amount < 0 ? "-" : "";
  // Rounded on the magnitude so that -1,250,000 reads -1.3m like its positive twin.
  if (abs >= 1_000_000) return `${sign}${(Math.round(abs / 100_000) / 10).toString()}m`;
  if (abs >= 1_000) return `${sign}${Math.round(abs / 1_000)}k`;
  return new Intl.NumberFormat("en", { maximumFractionDigits: 0 }).format(amount);
}

export function maskedMoney(amount: number, hidden: boolean, code = currentCode): string {
  return hidden ? MASK_FULL : formatMoney(amount, code);
}

export function maskedCompact(amount: number, hidden: boolean): string {
  return hidden ? MASK_SHORT : formatCompact(amount);
}

/** Keeps digits and the first dot, with at most two fraction digits. */
export function cleanAmount(text: string): string {
  const kept = text.replace(/[^\d.]/g, "");
  const dot = kept.indexOf(".");
  if (dot < 0) return kept;
  const whole = kept.slice(0, dot);
  const fraction = kept
    .slice(dot + 1)
    .replace(/\./g, "")
    .slice(0, 2);
  return `${whole}.${fraction}`;
}

export function displayAmount(text: string): string {
  const cleaned = cleanAmount(text);
  if (!cleaned) return "";
  const [whole = "", fraction] = cleaned.split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  return fraction === undefined ? grouped : `${grouped}.${fraction}`;
}

export function parseAmount(text: string): number | undefined {
  const cleaned = cleanAmount(text);
  if (!cleaned) return undefined;
  const n = Number(cleaned);
  return Number.isFinite(n) ? n : undefined;
}
