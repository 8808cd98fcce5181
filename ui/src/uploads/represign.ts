// New addresses for entries whose own could not be refreshed: asked again from
// "/uploads/presign" in runs of 50, within the upload's session.
import { presignUploads } from "../service/endpoints/uploads";
import { comparableName } from "./fileTypes";
import { heldStorageKeys } from "./serviceChecks";
import { contextBody, type UploadDestination } from "./session";
import { PRESIGN_BATCH } from "./lanes";
import type { QueueEntry } from "./types";
import type { UploadQueue } from "./UploadQueue";

export const REPRESIGN_FAILED = "Could not get a new upload URL";

export interface RepresignInput {
  destination: UploadDestination;
  sessionId: string | null;
  /** Comparable names the gallery already holds, per upload type. */
  galleryHolds: (e: QueueEntry) => boolean;
  /** The first answer's session id becomes the upload's. */
  adoptSession: (uploadId: string) => Promise<void>;
}

export async function represign(targets: readonly QueueEntry[], queue: UploadQueue, input: RepresignInput): Promise<void> {
  let sessionId = input.sessionId;
  const ask: QueueEntry[] = [];
  for (const e of targets) {
    if (input.galleryHolds(e)) queue.updateEntry(e.id, { status: "completed", bytesSent: e.size, skippedExisting: true, error: undefined });
    else ask.push(e);
  }
  for (let i = 0; i < ask.length; i += PRESIGN_BATCH) {
    const batch = ask.slice(i, i + PRESIGN_BATCH);
    const type = batch[0]?.uploadType ?? input.destination.uploadType;
    try {
      const answer = await presignUploads({
        ...contextBody({ ...input.destination, uploadType: type }),
        ...(sessionId ? { upload_id: sessionId } : {}),
        files: batch.map((e) => ({ name: e.name, size: e.size, mime_type: e.mimeType })),
      });
      if (answer.upload_id && answer.upload_id !== sessionId) {
        sessionId = answer.upload_id;
        await input.adoptSession(sessionId);
      }
      const byName = new Map(answer.files.map((f) => [comparableName(f.name), f]));
      batch.forEach((e, position) => {
        const f = byName.get(comparableName(e.name)) ?? answer.files[position];
        if (f?.already_uploaded) {
          queue.updateEntry(e.id, { status: "completed", bytesSent: e.size, error: undefined, attempts: 0 });
        } else if (f?.presigned_url && f.storage_key) {
          queue.updateEntry(e.id, {
            presignedUrl: f.presigned_url,
            presignedExpiresAt: f.expires_at,
            storageKey: f.storage_key,
            sessionUploadId: f.upload_id ?? sessionId ?? undefined,
            status: "queued",
            bytesSent: 0,
            attempts: 0,
            error: undefined,
          });
        } else queue.updateEntry(e.id, { status: "failed", error: REPRESIGN_FAILED });
      });
    } catch (err) {
      console.warn("[uploads] asking for new addresses failed:", err);
      for (const e of batch) queue.updateEntry(e.id, { status: "failed", error: REPRESIGN_FAILED });
    }
    queue.markStorageKeysUploaded(
      await heldStorageKeys(
        queue.getFiles().filter((e) => batch.some((b) => b.id === e.id)),
        sessionId,
      ),
    );
  }
}
