// What a gallery record says the client picked, and whether it has finals.
import type { Gallery, GalleryFile } from "./endpoints/galleries";

/** Names compare by their base name: folder removed, trimmed, lower-cased. */
export function baseName(name: string): string {
  return (name.split(/[\\/]/).pop() ?? "").trim().toLowerCase();
}

export function hasFinals(g: Gallery): boolean {
  return g.selection_status === "edited" || g.selection_status === "delivered" || (g.edited_files?.length ?? 0) > 0 || (g.total_files_delivered ?? 0) > 0;
}

/** Each name once, by base name; the first spelling is kept. */
export function uniqueNames(names: Iterable<string>): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const name of names) {
    const key = baseName(name);
    if (key === "" || seen.has(key)) continue;
    seen.add(key);
    out.push(name);
  }
  return out;
}

const personsPicked = (g: Gallery) => uniqueNames((g.selection_by_email ?? []).flatMap((p) => p.selected_file_names ?? []));

export function clientHasPicked(g: Gallery): boolean {
  const s = g.selection_status;
  return (
    s === "ready" || s === "edited" || s === "delivered" || Boolean(g.selection_submitted_at) || (g.selected_count ?? 0) > 0 || personsPicked(g).length > 0
  );
}

/** The proofs marked picked; when none is marked, every person's picks together. Empty before the client picked. */
export function pickedNames(g: Gallery): string[] {
  if (!clientHasPicked(g)) return [];
  const marked = (g.files ?? []).filter((f) => f.selected).map((f) => f.file_name);
  return marked.length > 0 ? uniqueNames(marked) : personsPicked(g);
}

/** Every person's liked names together, each once. */
export function likedNames(g: Gallery): string[] {
  return uniqueNames((g.liked_by_email ?? []).flatMap((p) => p.liked_file_names ?? []));
}

/** A test of whether a proof is among the client's picks. */
export function pickTest(g: Gallery): (f: GalleryFile) => boolean {
  if (!clientHasPicked(g)) return () => false;
  const names = new Set(pickedNames(g).map(baseName));
  return (f) => f.selected === true || names.has(baseName(f.file_name));
}
