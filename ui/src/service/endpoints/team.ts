import { apiRequest, json } from "../api";

export interface Membership {
  id: string;
  studio_name?: string;
  owner_name?: string;
  logo_url?: string;
  default_role?: string;
  default_permissions?: Record<string, boolean>;
  can_use_timesheet?: boolean;
  can_create_expenses?: boolean;
}

export async function listMemberships(): Promise<Membership[]> {
  const body = await json<{ memberships?: Membership[] } | Membership[]>(await apiRequest("/team-members/memberships"));
  if (Array.isArray(body)) return body;
  return body?.memberships ?? [];
}

export async function acceptInvite(memberId: string): Promise<void> {
  await apiRequest(`/team-members/invites/${memberId}/accept`, { method: "POST" });
}

export async function declineInvite(memberId: string): Promise<void> {
  await apiRequest(`/team-members/invites/${memberId}/decline`, { method: "POST" });
}

export async function inviteState(memberId: string): Promise<string> {
  const body = await json<{ state?: string; status?: string }>(await apiRequest(`/team-members/invites/${memberId}/state`));
  return body?.state ?? body?.status ?? "";
}
