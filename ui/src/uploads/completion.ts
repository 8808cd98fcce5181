// The end of an upload: the service is told which files arrived (with their metadata),
// renditions are made, and temporary copies are removed. Failures here are only logged.
import { completeUpload, type PhotoMetadata } from "../service/endpoints/uploads";
import { cleanupTempFiles } from "../host/uploadCommands";
import { makeRenditions } from "./renditions";
import type { UploadSession } from "./session";
import type { QueueEntry, UploadType } from "./types";

/** The temporary copy an entry sent, if it sent one. */
export function tempCopyOf(e: QueueEntry): string | null {
  return e.originalPath !== undefined && e.path !== e.originalPath ? e.path : null;
}

async function report(group: QueueEntry[], session: UploadSession, uploadType: UploadType): Promise<void> {
  const reportable = group.filter((e) => e.uploadMethod !== "multipart");
  // Every upload type of one pick belongs to its own service session (a mixed Review pick sends its videos as Delivery).
  const uploadId = group.find((e) => e.sessionUploadId && e.uploadMethod !== "multipart")?.sessionUploadId ?? session.params.uploadId;
  if (reportable.length === 0) return;
  const completed = reportable.filter((e) => e.status === "completed");
  const failed = reportable.filter((e) => e.status === "failed");
  const metadata = completed.flatMap((e): PhotoMetadata[] => (e.photoMetadata ? [e.photoMetadata] : []));
  const p = session.params;
  try {
    await completeUpload({
      upload_id: uploadId,
      client_id: p.clientId,
      client_name: p.clientName,
      booking_id: p.bookingId,
      event_id: p.eventId,
      upload_type: uploadType,
      file_count: group.filter((e) => !e.isProof).length,
      completed_files: completed.filter((e) => !e.skippedExisting).flatMap((e) => (e.storageKey ?? e.streamUid) || []),
      ...(failed.length > 0 ? { failed_files: failed.map((e) => e.storageKey ?? e.streamUid ?? e.name) } : {}),
      ...(metadata.length > 0 ? { file_metadata: metadata } : {}),
    });
  } catch (e) {
    console.warn("[uploads] reporting the completed upload failed:", e);
  }
}

export interface CompletionResult {
  anyFailed: boolean;
  /** Upload types whose completion has run; a retry takes its types off again. */
  reported: UploadType[];
}

/**
 * Reports every upload type not reported yet, makes its renditions, and cleans temporary
 * copies: those of every entry when nothing failed, else only those of completed entries (the
 * failed keep theirs for a retry). `extraTemps`, copies that no entry carries, always go.
 */
export async function completeUploadRun(entries: QueueEntry[], session: UploadSession | null, extraTemps: string[]): Promise<CompletionResult> {
  const reported = new Set(session?.reported ?? []);
  const types = [...new Set(entries.map((e) => e.uploadType))].filter((t) => !reported.has(t));
  for (const type of types) {
    const group = entries.filter((e) => e.uploadType === type);
    if (session) await report(group, session, type);
    await makeRenditions(group);
    reported.add(type);
  }
  const anyFailed = entries.some((e) => e.status === "failed");
  const temps = entries.filter((e) => !anyFailed || e.status === "completed").flatMap((e) => tempCopyOf(e) ?? []);
  await cleanupTempFiles([...new Set([...temps, ...extraTemps])]);
  return { anyFailed, reported: [...reported] };
}
