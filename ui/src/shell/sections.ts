// Which sections a workspace shows, and where a section that is not allowed falls back to.
import type { Profile } from "../service/endpoints/session";
import type { Membership } from "../service/endpoints/team";
import { section, type Route, type SectionId } from "./navigation/routes";

export const SECTIONS: { id: SectionId; label: string }[] = [
  { id: "home", label: "Dashboard" },
  { id: "selections", label: "Galleries" },
  { id: "collaboration", label: "Bookings" },
  { id: "timesheet", label: "Timesheet" },
  { id: "clients", label: "People" },
  { id: "money", label: "Money" },
  { id: "expenses", label: "Expenses" },
  { id: "album", label: "Photo Album" },
];

export const sectionLabel = (id: SectionId) => SECTIONS.find((s) => s.id === id)?.label ?? id;

// Camel-case key first, snake-case when absent.
const GALLERY_PERMISSIONS: [string, string][] = [
  ["canViewGallery", "can_view_gallery"],
  ["canViewSelections", "can_view_selections"],
  ["canManageEvents", "can_manage_events"],
  ["canUploadSelection", "can_upload_selection"],
  ["canUploadEdited", "can_upload_edited"],
];

export function permission(m: Membership, camel: string, snake: string): boolean {
  const p = m.default_permissions ?? {};
  return (p[camel] ?? p[snake]) === true;
}

export interface AccessInput {
  profile: Profile | null;
  membership: Membership | null;
  /** Shared bookings once loaded; undefined while they load. */
  sharedBookingsCount: number | undefined;
}

export function sharedTabShown(profile: Profile | null, sharedCount: number | undefined): boolean {
  if (profile?.show_shared_tab === true) return true;
  if (profile?.show_shared_tab === false) return false;
  if (sharedCount !== undefined) return sharedCount > 0;
  return (profile?.shared_booking_count ?? 0) > 0;
}

export function membershipCanCreateBookings(m: Membership): boolean {
  if (m.default_role === "viewer") return false;
  return permission(m, "canCreateBookings", "can_create_bookings");
}

export function allowedSections({ profile, membership, sharedBookingsCount }: AccessInput): Set<SectionId> {
  const allowed = new Set<SectionId>();
  if (!membership) {
    const ownBookings = profile?.can_create_own_bookings !== false;
    allowed.add("home").add("selections").add("timesheet").add("album");
    if (ownBookings || sharedTabShown(profile, sharedBookingsCount)) allowed.add("collaboration");
    if (ownBookings) allowed.add("clients").add("money");
    return allowed;
  }
  if (GALLERY_PERMISSIONS.some(([c, sn]) => permission(membership, c, sn))) allowed.add("selections");
  if (membershipCanCreateBookings(membership)) allowed.add("collaboration");
  if (membership.can_use_timesheet) allowed.add("timesheet");
  if (membership.can_create_expenses) allowed.add("expenses");
  return allowed;
}

/** The route to show instead of `view` when it is not allowed; the same route when it is. */
export function resolveView(view: Route, allowed: ReadonlySet<SectionId>, own: boolean): Route {
  const pick = (...ids: SectionId[]): Route => section(ids.find((i) => allowed.has(i)) ?? ids[ids.length - 1] ?? "selections");
  if (view.kind === "pane") return own ? view : pick("selections", "timesheet");
  if (allowed.has(view.id)) return view;
  switch (view.id) {
    case "collaboration":
    case "clients":
    case "money":
    case "album":
      return pick("selections", own ? "home" : "timesheet");
    case "timesheet":
    case "expenses":
      return own ? pick("home") : pick("selections", "timesheet");
    case "selections":
      return pick("timesheet", own ? "home" : "selections");
    case "home":
      return pick("selections", "timesheet");
  }
}
