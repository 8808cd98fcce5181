// What a booking is called on screen: its title, and its client's name.
import type { Booking } from "./endpoints/bookings";

export const displayTitle = (b: Pick<Booking, "title" | "eventTitle">): string => b.title?.trim() || b.eventTitle?.trim() || "Project";

export function clientNameOf(b: Booking): string | undefined {
  const c = b.clientId;
  return b.clientName ?? (typeof c === "object" && c !== null && typeof c.name === "string" ? c.name : undefined);
}
