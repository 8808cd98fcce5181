// Large files and videos each start their own session on the service before they can be
// queued: a multipart upload, or a video direct-upload address.
import { initiateMultipart, videoDirectUpload, type MultipartSession, type VideoUploadSlot } from "../service/endpoints/uploads";
import { entryFor, entryId, failedEntry } from "./entries";
import { photoMetadataOf, type PreparedFile } from "./prepare";
import { contextBody, type UploadDestination } from "./session";
import type { QueueEntry } from "./types";

const textOf = (e: unknown) => (e instanceof Error ? e.message : typeof e === "string" ? e : "");

function fileSpec(p: PreparedFile) {
  return { name: p.source.name, size: p.size, mime_type: p.mimeType };
}

export async function startMultipart(
  p: PreparedFile,
  sequence: number,
  destination: UploadDestination,
  sessionId: string | null,
): Promise<{ entry: QueueEntry; session?: MultipartSession }> {
  const base = entryFor(p, destination.uploadType, "multipart");
  try {
    const session = await initiateMultipart({ ...contextBody(destination), file: fileSpec(p) });
    return {
      session,
      entry: {
        ...base,
        id: session.upload_id,
        storageKey: session.storage_key,
        sessionUploadId: sessionId ?? undefined,
        multipartSession: session,
        contentType: session.mime_type ?? base.contentType,
        photoMetadata: photoMetadataOf(p, session.storage_key, sequence),
      },
    };
  } catch (e) {
    return { entry: failedEntry({ ...base, id: entryId(p.source.name, "mp") }, textOf(e) || "Failed to start multipart upload") };
  }
}

export async function startVideo(p: PreparedFile, destination: UploadDestination): Promise<{ entry: QueueEntry; slot?: VideoUploadSlot }> {
  const base = entryFor(p, destination.uploadType, "stream");
  try {
    const slot = await videoDirectUpload({ ...contextBody(destination), file: fileSpec(p) });
    return {
      slot,
      entry: {
        ...base,
        id: slot.stream_uid,
        streamUid: slot.stream_uid,
        presignedUrl: slot.upload_url,
        tusThresholdBytes: slot.tus_threshold_bytes,
        sessionUploadId: slot.upload_id,
        contentType: slot.mime_type ?? base.contentType,
      },
    };
  } catch (e) {
    return { entry: failedEntry({ ...base, id: entryId(p.source.name, "video") }, textOf(e) || "Failed to start video upload") };
  }
}
