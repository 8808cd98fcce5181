import { apiRequest, json } from "../api";

export interface PaymentSettings {
  currencyCode?: string;
  configured?: boolean;
  data?: { currencyCode?: string; configured?: boolean };
  [key: string]: unknown;
}

export async function getPaymentSettings(): Promise<PaymentSettings> {
  return (await json<PaymentSettings>(await apiRequest("/money/payment-settings"))) ?? {};
}
