// Team members and invitations, the studios the user works for, calendars and their access,
// scheduling availability, and the connected integrations.
import { text } from "../normalize";
import { listIn, recordIn } from "./answers";
import { readPermissions, type Booking, type BookingGroup, type CalendarMonth, type PermissionFlags, normalizeBooking } from "./bookings";
import { enc, getJson, membershipPath, send } from "./request";

export interface TeamMember {
  id: string;
  invite_email?: string;
  display_name?: string;
  avatar_url?: string;
  /** "pending" until the invitation is accepted, "active" after. */
  status: string;
  default_role?: string;
  default_permissions: PermissionFlags;
  all_bookings_access?: boolean;
  invite_url?: string;
}

export interface TeamAccess {
  default_permissions: PermissionFlags;
  all_bookings_access: boolean;
}

export interface PendingInvite {
  id: string;
  owner_name?: string;
  invite_email?: string;
}

export interface Membership {
  id: string;
  studio_name?: string;
  owner_name?: string;
  owner_user_id?: string;
  logo_url?: string;
  default_role?: string;
  default_permissions?: Record<string, boolean>;
  all_bookings_access?: boolean;
  can_use_timesheet?: boolean;
  can_create_expenses?: boolean;
  can_manage_calendar?: boolean;
}

/** Another studio's catalogue for the booking form. */
export interface EventSetup {
  services: Record<string, unknown>[];
  clients: Record<string, unknown>[];
  calendars: Calendar[];
  assignable_by_calendar: Record<string, string[]>;
}

export interface Calendar {
  id: string;
  name: string;
  description?: string;
  type?: "studio" | "resource" | "team";
  visibility?: "studio_wide" | "restricted";
  color?: { solid: string; soft: string; ink: string };
  booking_count?: number;
  is_default?: boolean;
  archived?: boolean;
  can_create_events?: boolean;
}

export interface CalendarAccess {
  members: { team_member_id: string; role: string }[];
  assignable_team_member_ids: string[];
}

export interface MembershipTimesheet extends CalendarMonth {
  calendars: Calendar[];
  members: { id: string; display_name?: string; avatar_url?: string; status?: string }[];
}

export interface TimeRange {
  startTime: string;
  endTime: string;
}

export interface Availability {
  schedulingEnabled?: boolean;
  timezone?: string;
  weeklyRules?: ({ dayOfWeek: number } & TimeRange)[];
  dateOverrides?: { date: string; type: "blocked" | "custom_hours"; ranges?: TimeRange[]; calendarIds?: string[] }[];
  durationMinutes?: number;
  bufferMinutes?: number;
  minNoticeHours?: number;
  maxAdvanceDays?: number;
  selfServeDepositPercent?: number | null;
  hasCompletedSchedulingOnboarding?: boolean;
}

export interface SchedulingStats {
  views: number;
  bookings: number;
  conversionRate: number;
}

export interface Integration {
  platform: string;
  isConnected: boolean;
  platformHandle?: string;
  lastSyncAt?: string | null;
}

export interface IntegrationChannel {
  platform: string;
  enabled?: boolean;
  adminOverride?: boolean;
  globallyHidden?: boolean;
  globallyDisabled?: boolean;
}

/** The integrations connected through the service's pages in the system browser. */
export type ConnectableIntegration = "instagram" | "whatsapp" | "google-calendar" | "microsoft-calendar";

export async function listTeamMembers(): Promise<TeamMember[]> {
  return listIn<TeamMember>(await getJson("/team-members"), "members").map((m) => ({
    ...m,
    default_permissions: readPermissions(m.default_permissions),
  }));
}

export async function inviteTeamMember(invite: { email: string } & TeamAccess): Promise<void> {
  await send("POST", "/team-members", invite);
}

export async function updateTeamMember(memberId: string, access: TeamAccess): Promise<void> {
  await send("PATCH", `/team-members/${memberId}`, access);
}

/** Removes a member, or cancels an invitation still pending. */
export async function removeTeamMember(memberId: string): Promise<void> {
  await send("DELETE", `/team-members/${memberId}`);
}

export async function resendInvite(memberId: string): Promise<void> {
  await send("POST", `/team-members/${memberId}/resend`);
}

export async function listPendingInvites(): Promise<PendingInvite[]> {
  return listIn(await getJson("/team-members/invites/pending"), "invites");
}

export async function acceptInvite(memberId: string): Promise<void> {
  await send("POST", `/team-members/invites/${memberId}/accept`);
}

/** An invitation that arrived as a link carries only its token. */
export async function acceptInviteByToken(token: string): Promise<void> {
  await send("POST", "/team-members/invites/accept", { token });
}

export async function declineInvite(memberId: string): Promise<void> {
  await send("POST", `/team-members/invites/${memberId}/decline`);
}

export async function inviteState(memberId: string): Promise<string> {
  const body = await getJson<{ state?: string; status?: string } | null>(`/team-members/invites/${memberId}/state`);
  return body?.state ?? body?.status ?? "";
}

export async function listMemberships(): Promise<Membership[]> {
  return listIn(await getJson("/team-members/memberships"), "memberships");
}

export function getMembershipEventSetup(membershipId: string): Promise<EventSetup> {
  return getJson(membershipPath(membershipId, "event-setup"));
}

export async function listMembershipBookings(
  membershipId: string,
  q: { limit?: number; skip?: number; group?: BookingGroup; status?: string; q?: string },
): Promise<Booking[]> {
  const body = await getJson(membershipPath(membershipId, "bookings"), {
    limit: q.limit,
    skip: q.skip,
    group: q.group,
    status: q.status,
    q: q.q,
  });
  return listIn(body, "bookings").map(normalizeBooking);
}

/** The month as YYYY-MM. */
export function getMembershipTimesheet(membershipId: string, month: string): Promise<MembershipTimesheet> {
  return getJson(membershipPath(membershipId, "timesheet"), { month });
}

export async function leaveMembership(membershipId: string): Promise<void> {
  await send("POST", membershipPath(membershipId, "leave"));
}

export async function listCalendars(): Promise<Calendar[]> {
  return listIn(await getJson("/calendars"), "calendars");
}

/** `color` only when the user chose one. */
export async function createCalendar(c: { name: string; color?: Calendar["color"] }): Promise<Calendar> {
  return recordIn(await send("POST", "/calendars", c), "calendar") as unknown as Calendar;
}

export async function setCalendarVisibility(calendarId: string, visibility: NonNullable<Calendar["visibility"]>): Promise<Calendar> {
  return recordIn(await send("PATCH", `/calendars/${calendarId}`, { visibility }), "calendar") as unknown as Calendar;
}

/** A calendar with bookings is archived rather than deleted. */
export function deleteCalendar(calendarId: string): Promise<{ archived: boolean; bookings: number }> {
  return send("DELETE", `/calendars/${calendarId}`);
}

export function getCalendarAccess(calendarId: string): Promise<CalendarAccess> {
  return getJson(`/calendars/${calendarId}/members`);
}

export function grantCalendarAccess(calendarId: string, teamMemberId: string, role = "editor"): Promise<{ member: { team_member_id: string; role: string } }> {
  return send("POST", `/calendars/${calendarId}/members`, { teamMemberId, role });
}

export async function revokeCalendarAccess(calendarId: string, teamMemberId: string): Promise<void> {
  await send("DELETE", `/calendars/${calendarId}/members/${teamMemberId}`);
}

export function getAvailability(): Promise<Availability> {
  return getJson("/scheduling/availability");
}

/** Only the changed fields; the answer is the stored availability. */
export function updateAvailability(changes: Availability): Promise<Availability> {
  return send("PUT", "/scheduling/availability", changes);
}

export function getSchedulingStats(): Promise<SchedulingStats> {
  return getJson("/scheduling/stats");
}

export async function listIntegrations(): Promise<Integration[]> {
  return listIn(await getJson("/integrations"), "integrations");
}

export async function listIntegrationChannels(): Promise<IntegrationChannel[]> {
  return listIn(await getJson("/integrations/channels"), "channels");
}

/** `hidden` true pauses the channel; the answer lists every channel. */
export async function pauseIntegration(platform: string, hidden: boolean): Promise<IntegrationChannel[]> {
  return listIn(await send("PATCH", `/integrations/${enc(platform)}/pause`, { hidden }), "channels");
}

/** The address of the provider's consent page, to open in the system browser. */
export async function connectIntegration(name: ConnectableIntegration): Promise<string | null> {
  const body = await getJson(`/integrations/${enc(name)}/connect`, { redirect_scheme: "desktop" });
  return text(recordIn(body, "data").url) ?? null;
}

export async function disconnectIntegration(name: ConnectableIntegration): Promise<void> {
  await send("POST", `/integrations/${enc(name)}/disconnect`);
}
