// Amounts on screen: the studio's currency, and masked while the user hides money figures.
import { useCallback, useMemo } from "react";
import { maskedCompact, maskedMoney } from "../lib/money";
import { useCurrency } from "./CurrencyProvider";
import { moneyFiguresHidden } from "./prefs";

export interface Money {
  currencyCode: string;
  symbol: string;
  /** The full form ("₦100,000"), or "••••••" while figures are hidden. */
  format: (amount: number) => string;
  /** The short form ("1.3m"), or "••••" while figures are hidden. */
  formatShort: (amount: number) => string;
  hidden: boolean;
  setHidden: (hidden: boolean) => void;
}

export function useMoney(): Money {
  const currency = useCurrency();
  const [hidden, setHidden] = moneyFiguresHidden.useValue();
  const code = currency.currencyCode;
  const format = useCallback((a: number) => maskedMoney(a, hidden, code), [hidden, code]);
  const formatShort = useCallback((a: number) => maskedCompact(a, hidden), [hidden]);
  return useMemo(
    () => ({ currencyCode: code, symbol: currency.symbol, format, formatShort, hidden, setHidden }),
    [code, currency.symbol, format, formatShort, hidden, setHidden],
  );
}
