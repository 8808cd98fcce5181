// The queue's record in the key-value store: written whole after every change, read once at start.
import { isRecord } from "../lib/json";
import { storeGet, storeSet } from "../service/store";
import { storeKeys } from "../service/keys";
import type { EntryStatus, QueueEntry, UploadMethod, UploadType } from "./types";

const STATUSES: readonly EntryStatus[] = ["queued", "uploading", "completed", "failed"];
const METHODS: readonly UploadMethod[] = ["single", "multipart", "stream"];
const TYPES: readonly UploadType[] = ["selection", "edited", "extra"];

function oneOf<T extends string>(values: readonly T[], v: unknown, fallback: T): T {
  return values.find((x) => x === v) ?? fallback;
}

/** A stored entry read back; one that lacks its identity or file is dropped. */
function readEntry(raw: unknown): QueueEntry | null {
  if (!isRecord(raw) || typeof raw.id !== "string" || typeof raw.name !== "string" || typeof raw.path !== "string") return null;
  const e = raw as Partial<QueueEntry>;
  return {
    ...e,
    id: raw.id,
    name: raw.name,
    path: raw.path,
    size: typeof e.size === "number" ? e.size : 0,
    contentType: typeof e.contentType === "string" ? e.contentType : "application/octet-stream",
    mimeType: typeof e.mimeType === "string" ? e.mimeType : "application/octet-stream",
    status: oneOf(STATUSES, e.status, "failed"),
    bytesSent: typeof e.bytesSent === "number" ? e.bytesSent : 0,
    attempts: typeof e.attempts === "number" ? e.attempts : 0,
    uploadType: oneOf(TYPES, e.uploadType, "selection"),
    uploadMethod: oneOf(METHODS, e.uploadMethod, "single"),
  };
}

export interface LoadedQueue {
  files: QueueEntry[];
  savedAt: number | null;
}

export async function loadQueue(): Promise<LoadedQueue> {
  const stored = await storeGet(storeKeys.uploadQueue);
  if (!stored || !Array.isArray(stored.files)) return { files: [], savedAt: null };
  return {
    files: stored.files.map(readEntry).filter((e): e is QueueEntry => e !== null),
    savedAt: typeof stored.savedAt === "number" ? stored.savedAt : null,
  };
}

/**
 * Writes the list whole. Writes never overlap and never land out of order: while one is on
 * its way, further changes wait and go out together as the next write.
 */
export class QueueWriter {
  private inFlight: Promise<void> | null = null;
  private latest: QueueEntry[] | null = null;

  save(files: QueueEntry[]): Promise<void> {
    this.latest = files;
    this.inFlight ??= this.drain();
    return this.inFlight;
  }

  /** Resolves once everything handed to `save` so far is stored. */
  settled(): Promise<void> {
    return this.inFlight ?? Promise.resolve();
  }

  private async drain(): Promise<void> {
    try {
      while (this.latest) {
        const files = this.latest;
        this.latest = null;
        try {
          await storeSet(storeKeys.uploadQueue, { files, savedAt: Date.now() });
        } catch (e) {
          console.warn("[UploadQueue] storing the queue failed:", e);
        }
      }
    } finally {
      this.inFlight = null;
    }
  }
}
