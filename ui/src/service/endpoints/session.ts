// The signed-in user's profile and the first-run onboarding form.
import { apiRequestRaw } from "../api";
import { failureText } from "../errors";
import type { Profile } from "../profile";
import { getJson } from "./request";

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
