// Booking statuses, the pipeline groups they fall in, and the words for moving between groups.
import type { BookingGroup } from "../../../service/endpoints/bookings";

export type PipelineGroup = Exclude<BookingGroup, "cancelled">;

export const PIPELINE: readonly PipelineGroup[] = ["upcoming", "in_progress", "delivered"];

export const GROUP_LABELS: Record<BookingGroup, string> = {
  upcoming: "Upcoming",
  in_progress: "In progress",
  delivered: "Delivered",
  cancelled: "Cancelled",
};

export const GROUP_HINTS: Partial<Record<BookingGroup, string>> = {
  in_progress: "Shoot is done, sorting images or editing before delivery.",
};

/** The status a card shows at once when moved, before the service answers with the real one. */
export const REPRESENTATIVE_STATUS: Record<PipelineGroup, string> = { upcoming: "active", in_progress: "in_selection", delivered: "delivered" };

const STATUSES: Record<string, [label: string, group: BookingGroup]> = {
  pending: ["Pending", "upcoming"],
  pending_studio_approval: ["Needs your approval", "upcoming"],
  awaiting_payment: ["Awaiting payment", "upcoming"],
  awaiting_confirmation: ["Awaiting confirmation", "upcoming"],
  active: ["Confirmed", "upcoming"],
  overdue: ["Overdue", "upcoming"],
  in_selection: ["Awaiting selection", "in_progress"],
  ready_to_edit: ["Ready to edit", "in_progress"],
  edited: ["Edited", "in_progress"],
  shoot_done: ["Shoot done", "in_progress"],
  delivered: ["Delivered", "delivered"],
  completed: ["Completed", "delivered"],
  cancelled: ["Cancelled", "cancelled"],
  declined: ["Declined", "cancelled"],
};

/** "Confirmed" reads "Awaiting deposit" while a deposit is outstanding; unknown statuses show their words. */
export function statusLabel(status: string | undefined, depositOutstanding = false): string {
  if (!status) return "";
  if (status === "active" && depositOutstanding) return "Awaiting deposit";
  return STATUSES[status]?.[0] ?? status.replace(/_/g, " ");
}

export const groupOf = (status: string | undefined): BookingGroup | undefined => (status ? STATUSES[status]?.[1] : undefined);

export function moveLabel(from: BookingGroup, to: BookingGroup): string {
  if (from === "upcoming" && to === "in_progress") return "Mark shoot as done";
  if ((from === "upcoming" || from === "in_progress") && to === "delivered") return "Mark as delivered";
  if (from === "delivered" && to === "in_progress") return "Move back to In progress";
  if ((from === "delivered" || from === "in_progress") && to === "upcoming") return "Move back to Upcoming";
  return `Move to ${GROUP_LABELS[to]}`;
}

const ORDER: readonly BookingGroup[] = [...PIPELINE, "cancelled"];

/**
 * The groups a card can move to from `from`: later groups first (ascending), then earlier ones
 * (descending). A cancelled booking is after every pipeline group, so its restore targets read
 * Delivered, In progress, Upcoming.
 */
export function moveTargets(from: BookingGroup): PipelineGroup[] {
  const at = ORDER.indexOf(from);
  const later = PIPELINE.filter((g) => ORDER.indexOf(g) > at);
  const earlier = PIPELINE.filter((g) => ORDER.indexOf(g) < at).reverse();
  return [...later, ...earlier];
}

export const restoreLabel = (group: PipelineGroup): string => `Restore to ${GROUP_LABELS[group]}`;

export const restoreText = (group: PipelineGroup): string =>
  `This un-cancels the booking and moves it back to "${GROUP_LABELS[group]}". The client's access is restored too.`;
