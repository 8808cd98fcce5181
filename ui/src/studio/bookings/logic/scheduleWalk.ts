// Walks the schedule rows against what the client has paid: which rows are settled, what is
// still outstanding on each, which are overdue, and the next installment.
import { round2 } from "../../../lib/amounts";
import type { ScheduleRow } from "./scheduleRows";

export interface WalkedRow extends ScheduleRow {
  settled: boolean;
  outstanding: number;
  overdue: boolean;
}

export interface ScheduleWalk {
  rows: WalkedRow[];
  /** Index of the first unsettled row. */
  nextIndex?: number;
  /** "{n} of {count}" for the next installment, when there is more than one row. */
  position?: string;
  anyOverdue: boolean;
}

/** Payments fill the rows in order. `today` is YYYY-MM-DD; a row due before it is overdue. */
export function walkSchedule(rows: ScheduleRow[], paid: number, today: string): ScheduleWalk {
  let sum = 0;
  const walked = rows.map((row) => {
    sum = round2(sum + row.amount);
    const outstanding = Math.min(row.amount, Math.max(0, round2(sum - paid)));
    return {
      ...row,
      settled: sum <= paid,
      outstanding,
      overdue: outstanding > 0 && row.dueDate !== undefined && row.dueDate < today,
    };
  });
  const next = walked.findIndex((r) => !r.settled);
  return {
    rows: walked,
    nextIndex: next < 0 ? undefined : next,
    position: next >= 0 && walked.length > 1 ? `${next + 1} of ${walked.length}` : undefined,
    anyOverdue: walked.some((r) => r.overdue),
  };
}
