// The studio's currency while signed in, read from the payment settings.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { afterFirstPaint } from "../lib/firstPaint";
import { getPaymentSettings } from "../service/endpoints/money";
import { DEFAULT_CURRENCY, currencyCode, currencySymbol, formatCompact, formatMoney, setCurrencyCode } from "../lib/money";

export interface Currency {
  currencyCode: string;
  symbol: string;
  formatMoney: (amount: number) => string;
  formatCompact: (amount: number) => string;
  refresh: () => Promise<void>;
}

const CurrencyContext = createContext<Currency | null>(null);

export function useCurrency(): Currency {
  const c = useContext(CurrencyContext);
  if (c) return c;
  // Outside the provider (editor windows): the process-wide code.
  const code = currencyCode();
  return {
    currencyCode: code,
    symbol: currencySymbol(code),
    formatMoney: (a) => formatMoney(a, code),
    formatCompact,
    refresh: async () => {},
  };
}

export async function loadCurrencyCode(): Promise<string> {
  try {
    const s = await getPaymentSettings();
    const raw = s.currencyCode;
    const code = typeof raw === "string" && raw.trim() ? raw.trim().toUpperCase() : DEFAULT_CURRENCY;
    setCurrencyCode(code);
  } catch {
    setCurrencyCode(DEFAULT_CURRENCY);
  }
  return currencyCode();
}

export function CurrencyProvider({ children }: { children: ReactNode }) {
  const [code, setCode] = useState(currencyCode());
  const refresh = useCallback(async () => setCode(await loadCurrencyCode()), []);
  useEffect(() => {
    void afterFirstPaint().then(refresh);
  }, [refresh]);
  const value = useMemo<Currency>(
    () => ({
      currencyCode: code,
      symbol: currencySymbol(code),
      formatMoney: (a) => formatMoney(a, code),
      formatCompact,
      refresh,
    }),
    [code, refresh],
  );
  return <CurrencyContext.Provider value={value}>{children}</CurrencyContext.Provider>;
}
