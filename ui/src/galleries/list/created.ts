// Galleries created in this window, kept until a load of the list names them.
import { useMemo, useSyncExternalStore } from "react";
import type { CreatedGallery, GalleryGroup } from "../types";
import { unlisted } from "./groups";

let created: readonly CreatedGallery[] = [];
const listeners = new Set<() => void>();

function update(next: readonly CreatedGallery[]): void {
  if (next.length === created.length && next.every((c, i) => c === created[i])) return;
  created = next;
  for (const l of [...listeners]) l();
}

export function rememberCreated(c: CreatedGallery): void {
  update([...created.filter((x) => x.id !== c.id), c]);
}

/** What the flow knew of a gallery it created, while the service may not answer for it yet. */
export function createdGallery(id: string): CreatedGallery | undefined {
  return created.find((c) => c.id === id);
}

/** A load that lists a created gallery ends its stand-in. */
export function forgetListed(groups: readonly GalleryGroup[]): void {
  update(unlisted(created, groups));
}

function subscribe(l: () => void): () => void {
  listeners.add(l);
  return () => listeners.delete(l);
}

/** The created galleries of one workspace. */
export function useCreatedGalleries(workspace: string): readonly CreatedGallery[] {
  const all = useSyncExternalStore(subscribe, () => created);
  return useMemo(() => all.filter((c) => c.workspace === workspace), [all, workspace]);
}
