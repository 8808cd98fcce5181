// "What's new": the notes of the running version, read from the feed the host's updater checks.
import { settings } from "../../service/settings";

export async function fetchReleaseNotes(current: string): Promise<{ version: string; notes: string } | null> {
  const feed = settings().updateFeedUrl;
  if (!feed) return null;
  try {
    const res = await fetch(feed, { cache: "no-store" });
    if (!res.ok) return null;
    const body = (await res.json()) as { version?: unknown; notes?: unknown };
    const version = typeof body.version === "string" ? body.version.replace(/^v/, "") : "";
    const notes = typeof body.notes === "string" ? body.notes.trim() : "";
    return version === current && notes ? { version, notes } : null;
  } catch {
    return null;
  }
}
