// The signed-in user's profile ("/me") and what the shell derives from it.
import { asRecord } from "../lib/json";
import { getProfile, type Profile } from "./endpoints/session";
import { ApiError } from "./errors";
import { imageUrl } from "./images";
import { localKeys } from "./keys";
import { localGet, localRemove, localSet } from "./store";
import { displayNameFromToken } from "./token";

export interface LoadedProfile {
  profile: Profile | null;
  displayName: string | null;
  avatarUrl: string | null;
}

export function profileDisplayName(p: Profile): string | null {
  for (const v of [p.studioName, p.name]) {
    if (typeof v === "string" && v.trim()) return v.trim();
  }
  return null;
}

export function profileAvatar(p: Profile): string | null {
  return imageUrl(p.logoUrl || p.avatarUrl || null);
}

export function loadedProfile(profile: Profile): LoadedProfile {
  return { profile, displayName: profileDisplayName(profile), avatarUrl: profileAvatar(profile) };
}

/** The profile of the last successful "/me", or null; cleared when the session ends. */
export function rememberedProfile(): Profile | null {
  const raw = localGet(localKeys.lastProfile);
  if (!raw) return null;
  try {
    const value: unknown = JSON.parse(raw);
    const id = asRecord(value)._id;
    return typeof id === "string" && id !== "" ? (value as Profile) : null;
  } catch {
    return null;
  }
}

export function forgetRememberedProfile(): void {
  localRemove(localKeys.lastProfile);
}

export function isSessionRefused(e: unknown): boolean {
  return e instanceof ApiError && e.status === 401;
}

/**
 * Loads "/me"; when it fails, the display name falls back to the token's payload. A 401 is
 * raised instead: the session is gone, and nobody may be shown as signed in.
 */
export async function loadProfile(token: string | null): Promise<LoadedProfile> {
  try {
    const profile = await getProfile();
    localSet(localKeys.lastProfile, JSON.stringify(profile));
    return loadedProfile(profile);
  } catch (e) {
    if (isSessionRefused(e)) throw e;
    return { profile: null, displayName: displayNameFromToken(token), avatarUrl: null };
  }
}

export function needsPhotographerOnboarding(p: Profile | null): boolean {
  return p?.onboardingCompleted === false;
}
