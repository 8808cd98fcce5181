// The payment settings form: where it starts from the saved settings, what a save sends (only
// what changed), and whether the details clients pay into and payouts go to are complete.
import type { PaymentSettings, PaymentSettingsChange } from "../../../service/endpoints/money";

export type Region = "NG" | "ROW";
export type Method = "bank" | "mobile_money";
export type MobileType = "phone" | "till" | "paybill";

export interface PaymentForm {
  region: Region;
  currency: string;
  automatic: boolean;
  manualMethod: Method;
  paymentInstructions: string;
  bankName: string;
  bankAccountName: string;
  /** Typed only to replace the saved one; the masked number stands in. */
  bankAccountNumber: string;
  mobileMoneyType: MobileType;
  mobileMoneyNumber: string;
  mobileMoneyAccount: string;
  payoutMethod: Method;
  payoutBankName: string;
  payoutBankAccountName: string;
  payoutBankAccountNumber: string;
  /** A bank of the service's list; empty for a bank typed by name. */
  payoutBankCode: string;
  payoutMobileMoneyNumber: string;
  stripeCountry: string;
}

export const REGIONS: [Region, string][] = [
  ["NG", "Nigeria"],
  ["ROW", "Rest of world"],
];
export const HOME_CURRENCY: Record<string, string> = { NG: "NGN", KE: "KES", GH: "GHS", ZA: "ZAR" };
export const ROW_CURRENCIES = ["USD", "GBP", "EUR", "CAD", "AUD"];

const str = (v: string | undefined) => v ?? "";

export function initialPaymentForm(s: PaymentSettings): PaymentForm {
  const stored = s.payoutRegion;
  const region: Region = stored === "ROW" || stored === "KE" || stored === "GH" || stored === "ZA" ? "ROW" : "NG";
  const manualMethod: Method =
    s.manualPaymentMethod === "bank" || s.manualPaymentMethod === "mobile_money"
      ? s.manualPaymentMethod
      : s.mobileMoneyNumber
        ? "mobile_money"
        : s.bankName && s.bankAccountName
          ? "bank"
          : stored === "KE" || stored === "GH"
            ? "mobile_money"
            : "bank";
  const payoutMethod: Method =
    s.payoutMethod === "bank" || s.payoutMethod === "mobile_money" ? s.payoutMethod : s.payoutMobileMoneyNumber ? "mobile_money" : "bank";
  return {
    region,
    currency: (s.currencyCode || "NGN").toUpperCase(),
    automatic: s.usePelgoCollectPayments === true,
    manualMethod,
    paymentInstructions: str(s.paymentInstructions),
    bankName: str(s.bankName),
    bankAccountName: str(s.bankAccountName),
    bankAccountNumber: "",
    mobileMoneyType: s.mobileMoneyType === "till" || s.mobileMoneyType === "paybill" ? s.mobileMoneyType : "phone",
    mobileMoneyNumber: str(s.mobileMoneyNumber),
    mobileMoneyAccount: str(s.mobileMoneyAccount),
    payoutMethod,
    payoutBankName: str(s.payoutBankName),
    payoutBankAccountName: str(s.payoutBankAccountName),
    payoutBankAccountNumber: "",
    payoutBankCode: str(s.payoutBankCode),
    payoutMobileMoneyNumber: str(s.payoutMobileMoneyNumber),
    stripeCountry: str(s.stripeConnectCountry),
  };
}

const digits = (v: string) => v.replace(/\D/g, "");

/** The fields a save sends: those of the chosen collection mode that differ from the saved settings. */
export function paymentChanges(f: PaymentForm, s: PaymentSettings): PaymentSettingsChange {
  const out: PaymentSettingsChange = {};
  const put = <K extends keyof PaymentSettingsChange>(key: K, value: PaymentSettingsChange[K], saved: unknown) => {
    if (value !== (saved ?? "")) out[key] = value;
  };
  put("currencyCode", f.currency, (s.currencyCode || "NGN").toUpperCase());
  if (f.stripeCountry !== str(s.stripeConnectCountry)) out.stripeConnectCountry = f.stripeCountry || null;
  if (f.region === "ROW" && !f.automatic) {
    put("paymentInstructions", f.paymentInstructions.trim(), s.paymentInstructions);
    return out;
  }
  if (!f.automatic) {
    put("manualPaymentMethod", f.manualMethod, s.manualPaymentMethod);
    if (f.manualMethod === "mobile_money") {
      put("mobileMoneyType", f.mobileMoneyType, s.mobileMoneyType);
      put("mobileMoneyNumber", f.mobileMoneyNumber.trim(), s.mobileMoneyNumber);
      if (f.mobileMoneyType === "paybill") put("mobileMoneyAccount", f.mobileMoneyAccount.trim(), s.mobileMoneyAccount);
    } else {
      put("bankName", f.bankName.trim(), s.bankName);
      put("bankAccountName", f.bankAccountName.trim(), s.bankAccountName);
      if (digits(f.bankAccountNumber)) out.bankAccountNumber = digits(f.bankAccountNumber);
    }
    return out;
  }
  if (f.region === "ROW") return out;
  put("payoutMethod", f.payoutMethod, s.payoutMethod);
  if (f.payoutMethod === "mobile_money") {
    put("payoutMobileMoneyNumber", f.payoutMobileMoneyNumber.trim(), s.payoutMobileMoneyNumber);
    return out;
  }
  put("payoutBankName", f.payoutBankName.trim(), s.payoutBankName);
  put("payoutBankAccountName", f.payoutBankAccountName.trim(), s.payoutBankAccountName);
  if (digits(f.payoutBankAccountNumber)) out.payoutBankAccountNumber = digits(f.payoutBankAccountNumber);
  // A bank typed by name has no code to send.
  if (f.payoutBankCode) put("payoutBankCode", f.payoutBankCode, s.payoutBankCode);
  return out;
}

export function manualComplete(f: PaymentForm, s: PaymentSettings): boolean {
  if (f.region === "ROW") return f.paymentInstructions.trim() !== "";
  if (f.manualMethod === "mobile_money") {
    return f.mobileMoneyNumber.trim() !== "" && (f.mobileMoneyType !== "paybill" || f.mobileMoneyAccount.trim() !== "");
  }
  return f.bankName.trim() !== "" && f.bankAccountName.trim() !== "" && (digits(f.bankAccountNumber) !== "" || !!s.bankAccountNumberMasked);
}

export function payoutComplete(f: PaymentForm, s: PaymentSettings): boolean {
  if (f.payoutMethod === "mobile_money") return f.payoutMobileMoneyNumber.trim() !== "";
  return (
    f.payoutBankName.trim() !== "" && f.payoutBankAccountName.trim() !== "" && (digits(f.payoutBankAccountNumber) !== "" || !!s.payoutBankAccountNumberMasked)
  );
}

/** The six digits of a typed one-time code, or undefined when it is not six digits. */
export function otpDigits(typed: string): string | undefined {
  const d = digits(typed);
  return d.length === 6 ? d : undefined;
}

/** Cards are live once Stripe says so. */
export const stripeLive = (s: PaymentSettings): boolean => s.stripeConnect?.status === "ready" || s.stripeConnect?.chargesEnabled === true;
