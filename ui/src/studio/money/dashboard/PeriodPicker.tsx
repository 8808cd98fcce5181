// The dashboard's period: a named range or two dates.
import { useMemo, useState } from "react";
import { localToday } from "../../../lib/calendarDates";
import { PERIOD_LABELS, periodRange, type DashboardPeriod, type DateRange } from "../logic/periods";

const PERIODS: DashboardPeriod[] = ["6m", "3m", "this_month", "last_month", "custom"];

export interface PeriodState {
  period: DashboardPeriod;
  setPeriod: (p: DashboardPeriod) => void;
  custom: Partial<DateRange>;
  setCustom: (c: Partial<DateRange>) => void;
  /** The dates asked for, or why the custom dates cannot be used. */
  range: DateRange | Error;
  label: string;
}

export function usePeriod(initial: DashboardPeriod = "6m", today = localToday()): PeriodState {
  const [period, setPeriod] = useState<DashboardPeriod>(initial);
  const [custom, setCustom] = useState<Partial<DateRange>>({});
  const range = useMemo(() => {
    try {
      return periodRange(period, today, custom);
    } catch (e) {
      return e instanceof Error ? e : new Error(String(e));
    }
  }, [period, today, custom]);
  const label = period === "custom" ? (range instanceof Error ? "Custom" : `${range.from} – ${range.to}`) : PERIOD_LABELS[period];
  return { period, setPeriod, custom, setCustom, range, label };
}

export function PeriodPicker({ period: p }: { period: PeriodState }) {
  const shown = p.range instanceof Error ? p.custom : p.range;
  return (
    <div className="row period-picker">
      <select aria-label="Period" value={p.period} onChange={(e) => p.setPeriod(e.target.value as DashboardPeriod)}>
        {PERIODS.map((id) => (
          <option key={id} value={id}>
            {id === "custom" ? "Custom" : PERIOD_LABELS[id]}
          </option>
        ))}
      </select>
      {p.period === "custom" && (
        <>
          <input type="date" aria-label="From" value={shown.from ?? ""} onChange={(e) => p.setCustom({ ...p.custom, from: e.target.value || undefined })} />
          <input type="date" aria-label="To" value={shown.to ?? ""} onChange={(e) => p.setCustom({ ...p.custom, to: e.target.value || undefined })} />
        </>
      )}
    </div>
  );
}
