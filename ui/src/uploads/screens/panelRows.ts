// What the progress panel lists: failed entries first, then those sending, queued, and the last
// few completed, with a line for the completed ones it leaves out.
import { s } from "../../lib/plural";
import type { UploadManagerState } from "../UploadManager";
import type { QueueEntry } from "../types";

export const SHOWN_COMPLETED = 5;

export type PanelRow = { kind: "failed-head"; count: number } | { kind: "entry"; entry: QueueEntry } | { kind: "more"; text: string };

/** The entry's error without a leading "HTTP {status} …: " prefix; "Upload failed" when nothing is left. */
export function entryError(e: QueueEntry): string {
  const text = (e.error ?? "").replace(/^HTTP\D*\d+[^:]*: /, "").trim();
  return text || "Upload failed";
}

export function panelRows(files: readonly QueueEntry[]): PanelRow[] {
  const shown = files.filter((e) => !e.isProof);
  const failed = shown.filter((e) => e.status === "failed");
  const uploading = shown.filter((e) => e.status === "uploading");
  const queued = shown.filter((e) => e.status === "queued");
  const completed = shown.filter((e) => e.status === "completed");
  const rows: PanelRow[] = [];
  if (failed.length > 0) rows.push({ kind: "failed-head", count: failed.length }, ...failed.map((entry) => ({ kind: "entry" as const, entry })));
  for (const entry of [...uploading, ...queued, ...completed.slice(-SHOWN_COMPLETED)]) rows.push({ kind: "entry", entry });
  if (completed.length > SHOWN_COMPLETED) {
    const pending = uploading.length + queued.length;
    rows.push({ kind: "more", text: `${completed.length} files uploaded${pending > 0 ? ` · ${pending} remaining` : ""}` });
  }
  return rows;
}

export const failedTitle = (n: number) => `${n} File${s(n)} Failed`;

const NOTICE_WORDS = ["expired", "Could not", "check connection", "not found"];

/** A status that tells of trouble is shown as a notice rather than as progress. */
export const isNotice = (status: string | null): boolean => status !== null && NOTICE_WORDS.some((w) => status.includes(w));

/** "Uploading to {gallery or booking name or destination}". */
export function destinationName(state: Pick<UploadManagerState, "activeUploadContext">): string {
  const c = state.activeUploadContext;
  return c?.eventName?.trim() || c?.bookingName?.trim() || c?.clientName?.trim() || "destination";
}

/** Bytes per second for display; "—" while unknown. */
export function speedText(bytesPerSecond: number, size: (n: number) => string): string {
  return bytesPerSecond > 0 ? `${size(bytesPerSecond)}/s` : "—";
}

/**
 * "{completed} of {total} files · {speed}". The total is the whole pick from the start, also
 * while its later runs (the videos of a Review pick, photos still preparing) have no entries yet.
 */
export function countsText(state: Pick<UploadManagerState, "stats" | "sessionTotalFiles" | "bytesPerSecond">, size: (n: number) => string): string {
  const total = Math.max(state.stats.total, state.sessionTotalFiles);
  return `${state.stats.completed} of ${total} files · ${speedText(state.bytesPerSecond, size)}`;
}

/** Transfers queued or sending: the number on the application's icon. */
export const pendingTransfers = (files: readonly QueueEntry[]) => files.filter((e) => e.status === "queued" || e.status === "uploading").length;

/** A preparation is shown on its own panel until the first entry is queued. */
export const isPreparing = (state: UploadManagerState) => state.isUploading && state.preparingStatus !== null && state.files.length === 0;
