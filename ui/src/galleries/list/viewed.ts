// Galleries already opened ("viewed_gallery_event_ids"): new galleries outside this list count
// towards the Galleries badge and are marked on their card.
import { useSyncExternalStore } from "react";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";
import type { GalleryGroup } from "../types";

let viewed: ReadonlySet<string> | null = null;
let loading: Promise<ReadonlySet<string>> | null = null;
const listeners = new Set<() => void>();

function publish(next: ReadonlySet<string>): void {
  viewed = next;
  for (const l of [...listeners]) l();
}

/** The stored ids, read once per window; an unreadable store reads as none. */
function load(): Promise<ReadonlySet<string>> {
  loading ??= storeGet(storeKeys.viewedGalleryEventIds)
    .then((ids) => (Array.isArray(ids) ? ids.filter((x): x is string => typeof x === "string") : []))
    .catch((e: unknown) => {
      console.warn("[galleries] could not read viewed galleries", e);
      return [] as string[];
    })
    .then((ids) => {
      const set = new Set([...ids, ...(viewed ?? [])]);
      publish(set);
      return set;
    });
  return loading;
}

/** Adds ids to the viewed list and keeps it in the store. */
export async function markViewed(ids: readonly string[]): Promise<void> {
  await load();
  // The latest list, which an earlier call may have grown while this one waited.
  const current = viewed ?? new Set<string>();
  const fresh = ids.filter((id) => !current.has(id));
  if (fresh.length === 0) return;
  const next = new Set([...current, ...fresh]);
  publish(next);
  loading = Promise.resolve(next);
  try {
    await storeSet(storeKeys.viewedGalleryEventIds, [...next]);
  } catch (e) {
    console.warn("[galleries] could not keep viewed galleries", e);
  }
}

function subscribe(l: () => void): () => void {
  listeners.add(l);
  void load();
  return () => listeners.delete(l);
}

/** The viewed ids; null until the store has answered. */
export function useViewedIds(): ReadonlySet<string> | null {
  return useSyncExternalStore(subscribe, () => viewed);
}

/** New galleries not opened yet; none while the viewed list is unknown. */
export function unviewedIds(groups: readonly GalleryGroup[], seen: ReadonlySet<string> | null): string[] {
  if (seen === null) return [];
  return groups.flatMap((g) => g.events.filter((e) => e.status === "new" && !seen.has(e.id)).map((e) => e.id));
}
