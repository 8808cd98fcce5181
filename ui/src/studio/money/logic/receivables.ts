// What active bookings are still owed, as of a day: each booking's balance, its next due date
// and whether an installment is overdue, grouped by client.
import type { Booking } from "../../../service/endpoints/bookings";
import { invoiceBreakdown } from "../../bookings/logic/invoiceBreakdown";
import { scheduleRows } from "../../bookings/logic/scheduleRows";
import { walkSchedule } from "../../bookings/logic/scheduleWalk";
import { round2 } from "../../../lib/amounts";

export interface Receivable {
  id: string;
  clientId?: string;
  clientName?: string;
  bookingLabel: string;
  amountDue: number;
  dueDate?: string;
  isOverdue: boolean;
  status: string;
}

export interface ClientReceivable {
  clientId?: string;
  clientName: string;
  totalDue: number;
  bookingCount: number;
  overdueAmount: number;
  bookings: Receivable[];
}

const INACTIVE = new Set(["cancelled", "pending_studio_approval", "declined"]);

/** Counts for the invoice: a status is set and the booking is not cancelled, declined or awaiting approval. */
export const isActiveBooking = (b: Pick<Booking, "status">): boolean => !!b.status && !INACTIVE.has(b.status);

function client(b: Booking): { clientId?: string; clientName?: string } {
  const c = b.clientId;
  if (typeof c === "object")
    return { clientId: typeof c._id === "string" ? c._id : undefined, clientName: b.clientName ?? (typeof c.name === "string" ? c.name : undefined) };
  return { clientId: c, clientName: b.clientName };
}

/** The booking's open balance as of `today` (YYYY-MM-DD), or undefined when nothing is owed. */
export function receivableOf(b: Booking, today: string): Receivable | undefined {
  if (!isActiveBooking(b)) return undefined;
  const inv = invoiceBreakdown(b);
  if (!(inv.balance > 0)) return undefined;
  const walk = walkSchedule(scheduleRows(b, inv.total, inv.deposit), inv.paid, today);
  const next = walk.nextIndex === undefined ? undefined : walk.rows[walk.nextIndex];
  return {
    id: b.id,
    ...client(b),
    bookingLabel: b.title || b.eventTitle || "Project",
    amountDue: inv.balance,
    dueDate: next?.dueDate,
    isOverdue: walk.anyOverdue,
    status: b.status ?? "pending",
  };
}

/** Per client (bookings without one under "Unassigned client"), largest amount due first. */
export function byClient(receivables: Receivable[]): ClientReceivable[] {
  const groups = new Map<string, ClientReceivable>();
  for (const r of receivables) {
    const key = r.clientId ?? "";
    const g = groups.get(key) ?? {
      clientId: r.clientId,
      clientName: r.clientName || "Unassigned client",
      totalDue: 0,
      bookingCount: 0,
      overdueAmount: 0,
      bookings: [],
    };
    g.totalDue = round2(g.totalDue + r.amountDue);
    if (r.isOverdue) g.overdueAmount = round2(g.overdueAmount + r.amountDue);
    g.bookingCount += 1;
    g.bookings.push(r);
    groups.set(key, g);
  }
  return owingFirst([...groups.values()]);
}

/** Clients that owe something, largest amount due first. */
export function owingFirst<C extends { totalDue: number }>(clients: C[]): C[] {
  return clients.filter((c) => c.totalDue > 0).sort((a, b) => b.totalDue - a.totalDue);
}
