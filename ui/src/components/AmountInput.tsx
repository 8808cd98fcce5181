// An amount field: digits and one dot, grouped as typed, at most two decimals; the value is a number.
import { useState } from "react";
import { displayAmount, parseAmount } from "../lib/money";
import { Field } from "./Form";

export function AmountInput({
  label,
  symbol,
  value,
  onChange,
  error,
  hint,
}: {
  label: string;
  /** The studio currency's symbol, shown before the digits. */
  symbol: string;
  /** The amount, or undefined while the field is empty. */
  value: number | undefined;
  onChange: (value: number | undefined) => void;
  error?: string | null;
  hint?: string;
}) {
  // The typed text is kept so that "12." and "12.0" stay as typed while the value is 12.
  const [text, setText] = useState(() => (value === undefined ? "" : displayAmount(String(value))));
  const shown = parseAmount(text) === value ? text : value === undefined ? "" : displayAmount(String(value));
  return (
    <Field label={label} error={error} hint={hint}>
      {(control) => (
        <span className="amount-input">
          <span className="amount-symbol" aria-hidden="true">
            {symbol}
          </span>
          <input
            {...control}
            inputMode="decimal"
            autoComplete="off"
            value={shown}
            onChange={(e) => {
              const next = displayAmount(e.target.value);
              setText(next);
              onChange(parseAmount(next));
            }}
          />
        </span>
      )}
    </Field>
  );
}
