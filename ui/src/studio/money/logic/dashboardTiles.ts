// The Money dashboard's tiles and receivables card, from the dashboard answer. Figures the
// answer leaves out are derived from the ones it has.
import { s } from "../../../lib/plural";
import type { MoneyDashboard } from "../../../service/endpoints/money";
import { round2, roundUnits } from "../../../lib/amounts";
import { owingFirst } from "./receivables";

type ClientRow = MoneyDashboard["clientReceivables"][number];

export interface ClientOwing extends Omit<ClientRow, "totalDue" | "overdueAmount"> {
  totalDue: number;
  overdueAmount: number;
  /** " · Overdue" after the client's name. */
  overdue: boolean;
}

export interface DashboardTiles {
  collected: number;
  /** Mean of the months shown, rounded. */
  monthlyAverage: number;
  spent: number;
  spentNote: string;
  netCash: number;
  setAside: number;
  /** Net cash less what the buckets hold. */
  available: number;
  availableNote: string;
  availableTone: "positive" | "negative" | "neutral";
  clients: ClientOwing[];
  receivablesText: string;
}

const total = (xs: number[]): number => round2(xs.reduce((a, x) => a + x, 0));

export function dashboardTiles(d: MoneyDashboard, format: (amount: number) => string): DashboardTiles {
  const months = d.collectedByMonth.map((m) => m.amount);
  const collected = d.rangeCollected ?? total(months);
  const spent = d.spentInPeriod;
  const spentNote =
    d.spentStudio > 0 || d.spentOnJobs > 0
      ? `Studio ${format(d.spentStudio)} · Jobs ${format(d.spentOnJobs)}`
      : spent > 0
        ? "Expenses in range"
        : "No expenses in range";
  const netCash = d.netCash ?? round2(collected - spent);
  const setAside = total(d.allocationBuckets.map((b) => b.balance));
  const available = round2(netCash - setAside);

  const clients = owingFirst(
    d.clientReceivables.map((c) => {
      const overdueAmount = c.overdueAmount ?? total(c.bookings.filter((b) => b.isOverdue).map((b) => b.amountDue));
      return { ...c, totalDue: c.totalDue ?? total(c.bookings.map((b) => b.amountDue)), overdueAmount, overdue: overdueAmount > 0 };
    }),
  );
  const bookingCount = d.receivableBookingCount || clients.reduce((n, c) => n + (c.bookingCount || c.bookings.length), 0);

  return {
    collected,
    monthlyAverage: d.collectedAverage6Months ?? (months.length ? roundUnits(total(months) / months.length) : 0),
    spent,
    spentNote,
    netCash,
    setAside,
    available,
    availableNote: d.allocationBuckets.length > 0 ? "After money set aside" : "Collected − spent",
    availableTone: available > 0 ? "positive" : available < 0 ? "negative" : "neutral",
    clients,
    receivablesText:
      clients.length === 0
        ? "No open balances on active bookings"
        : `${bookingCount} booking${s(bookingCount)} · ${clients.length} client${s(clients.length)} still owe you`,
  };
}
