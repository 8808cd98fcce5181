// Finding the originals of gallery photos in the photographer's folder, by name without extension.
import { fileKind } from "../../lib/fileKinds";
import { nameStem } from "./fileNames";

export interface LocalFile {
  name: string;
  path: string;
}

const key = (name: string) => nameStem(name).trim().toLowerCase();

/** The folder's files by name without extension; where two share a name, a RAW file wins. */
export function indexOriginals(files: readonly LocalFile[]): Map<string, LocalFile> {
  const index = new Map<string, LocalFile>();
  for (const f of files) {
    const k = key(f.name);
    const held = index.get(k);
    if (!held || (fileKind(f.name) === "raw" && fileKind(held.name) !== "raw")) index.set(k, f);
  }
  return index;
}

/** The wanted files' originals (each path once, in the order wanted) and how many wanted files had one. */
export function matchOriginals(wanted: readonly string[], index: ReadonlyMap<string, LocalFile>): { paths: string[]; found: number } {
  const hits = wanted.flatMap((name) => {
    const hit = index.get(key(name));
    return hit ? [hit.path] : [];
  });
  return { paths: [...new Set(hits)], found: hits.length };
}
