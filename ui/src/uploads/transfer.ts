// Sends one queue entry by its method: one presigned PUT, a multipart upload in parts, or a
// video upload. Retries and queue bookkeeping belong to the queue.
import { completeMultipart, multipartPartUrl, type MultipartSession } from "../service/endpoints/uploads";
import { isSignatureError } from "./errorClasses";
import { uploadFile, uploadFilePart, uploadVideoSimple, uploadVideoTus } from "../host/uploadCommands";
import type { QueueEntry } from "./types";

export type TransferOutcome = { ok: true } | { ok: false; error: string };
export type RefreshResult = "refreshed" | "alreadyUploaded" | "failed";

export interface TransferContext {
  isStale(entry: QueueEntry): boolean;
  /** Asks for a fresh address; "alreadyUploaded" has completed the entry. */
  refresh(entry: QueueEntry): Promise<RefreshResult>;
  setProgress(entry: QueueEntry, bytesSent: number): void;
  /** The upload this transfer belongs to was cancelled. */
  cancelled(): boolean;
}

const failed = (error: string): TransferOutcome => ({ ok: false, error });
const CANCELLED = failed("Upload cancelled");
const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Byte ranges of a multipart upload: numbered from 1, each at most `partSize` long. */
export function partRanges(size: number, partSize: number): { partNumber: number; offset: number; length: number }[] {
  const step = partSize > 0 ? partSize : Math.max(size, 1);
  const count = Math.max(1, Math.ceil(size / step));
  return Array.from({ length: count }, (_, i) => ({
    partNumber: i + 1,
    offset: i * step,
    length: Math.max(0, Math.min(step, size - i * step)),
  }));
}

async function sendSingle(entry: QueueEntry, ctx: TransferContext): Promise<TransferOutcome> {
  if (!entry.presignedUrl) return failed("Missing presigned URL — was the presign request successful?");
  if (ctx.isStale(entry) && (await ctx.refresh(entry)) === "alreadyUploaded") return { ok: true };
  const put = () => uploadFile({ url: entry.presignedUrl ?? "", filePath: entry.path, fileId: entry.id, contentType: entry.contentType });
  let result = await put();
  if (!result.success && isSignatureError(result.error)) {
    const refreshed = await ctx.refresh(entry);
    if (refreshed === "alreadyUploaded") return { ok: true };
    if (refreshed === "refreshed") result = await put();
  }
  return result.success ? { ok: true } : failed(result.error ?? "Upload failed");
}

async function sendMultipart(entry: QueueEntry, session: MultipartSession, ctx: TransferContext): Promise<TransferOutcome> {
  const parts: { part_number: number; etag: string }[] = [];
  let done = 0;
  for (const part of partRanges(entry.size, session.part_size)) {
    // A cancelled upload's session is being aborted: sending on, or completing it, would store
    // the file after all.
    if (ctx.cancelled()) return CANCELLED;
    const { presigned_url } = await multipartPartUrl({
      upload_id: session.upload_id,
      part_number: part.partNumber,
      storage_key: session.storage_key,
    });
    const result = await uploadFilePart({
      url: presigned_url,
      filePath: entry.path,
      fileId: entry.id,
      offset: part.offset,
      length: part.length,
      contentType: entry.contentType,
    });
    if (!result.success || !result.etag) return failed(result.error ?? `Part ${part.partNumber} upload failed`);
    parts.push({ part_number: part.partNumber, etag: result.etag });
    done += part.length;
    ctx.setProgress(entry, done);
  }
  if (ctx.cancelled()) return CANCELLED;
  await completeMultipart({
    upload_id: session.upload_id,
    parts,
    storage_key: session.storage_key,
    ...(entry.photoMetadata ? { file_metadata: entry.photoMetadata } : {}),
  });
  return { ok: true };
}

async function sendStream(entry: QueueEntry): Promise<TransferOutcome> {
  const url = entry.presignedUrl ?? "";
  const useTus = entry.tusThresholdBytes !== undefined && entry.size >= entry.tusThresholdBytes;
  const result = useTus
    ? await uploadVideoTus({ url, filePath: entry.path, fileId: entry.id })
    : await uploadVideoSimple({ url, filePath: entry.path, fileId: entry.id, contentType: entry.contentType });
  return result.success ? { ok: true } : failed(result.error ?? "Video upload failed");
}

/** Never throws: a rejected host command or service request is a failed outcome with its text. */
export async function runTransfer(entry: QueueEntry, ctx: TransferContext): Promise<TransferOutcome> {
  try {
    if (entry.multipartSession) return await sendMultipart(entry, entry.multipartSession, ctx);
    if (entry.uploadMethod === "stream") return await sendStream(entry);
    if (entry.uploadMethod === "multipart") return failed("Large file upload session expired — remove and upload this file again");
    return await sendSingle(entry, ctx);
  } catch (e) {
    return failed(message(e));
  }
}
