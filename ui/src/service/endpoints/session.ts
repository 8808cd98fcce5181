// The signed-in user's profile and the first-run onboarding form.
import { apiRequestRaw } from "../api";
import { failureText } from "../errors";
import { getJson } from "./request";

/** The signed-in user as "/me" answers. */
export interface Profile {
  _id: string;
  name?: string;
  studioName?: string;
  email?: string;
  logoUrl?: string;
  avatarUrl?: string;
  onboardingCompleted?: boolean;
  pending_invite_count?: number;
  show_shared_tab?: boolean;
  shared_booking_count?: number;
  owned_booking_count?: number;
  can_create_own_bookings?: boolean;
  [key: string]: unknown;
}

export function getProfile(): Promise<Profile> {
  return getJson<Profile>("/me");
}

/** Sent as multipart form data, outside the JSON wrapper. */
export async function completeOnboarding(studioName: string, studioLocation: string): Promise<void> {
  const form = new FormData();
  form.append("studioName", studioName.trim());
  form.append("studioLocation", studioLocation.trim());
  const { res, text } = await apiRequestRaw("/onboarding/complete", { method: "POST", body: form });
  if (!res.ok) throw new Error(failureText(res.status, text));
}
