// New queue entries from prepared files.
import type { PreparedFile } from "./prepare";
import type { QueueEntry, UploadMethod, UploadType } from "./types";
import { MAX_ATTEMPTS } from "./types";

let running = 0;

/** Unique per program run: the time, a running index, then the name ("skip-"/"mp-"/"video-" marks how it came about). */
export function entryId(name: string, mark: "" | "skip" | "mp" | "video" = ""): string {
  running += 1;
  const now = Date.now();
  if (mark === "skip") return `${now}-skip-${running}-${name}`;
  if (mark) return `${now}-${running}-${mark}-${name}`;
  return `${now}-${running}-${name}`;
}

export function entryFor(p: PreparedFile, uploadType: UploadType, uploadMethod: UploadMethod = "single"): QueueEntry {
  return {
    id: entryId(p.source.name),
    name: p.source.name,
    path: p.path,
    originalPath: p.source.path,
    originalSize: p.source.size,
    size: p.size,
    contentType: p.mimeType,
    mimeType: p.mimeType,
    status: "queued",
    bytesSent: 0,
    attempts: 0,
    uploadType,
    uploadMethod,
  };
}

/** An entry that will not be sent automatically: the user sees the error and may retry. */
export function failedEntry(base: QueueEntry, error: string): QueueEntry {
  return { ...base, status: "failed", attempts: MAX_ATTEMPTS, error };
}

export function completedEntry(base: QueueEntry, change: Partial<QueueEntry> = {}): QueueEntry {
  return { ...base, status: "completed", bytesSent: base.size, ...change };
}
