// The shapes the upload road shares: queue entries, their counts, and the upload types.
import type { LocalFile } from "../host/uploadCommands";
import type { MultipartSession, PhotoMetadata } from "../service/endpoints/uploads";

export type UploadType = "selection" | "edited" | "extra";
export type EntryStatus = "queued" | "uploading" | "completed" | "failed";
export type UploadMethod = "single" | "multipart" | "stream";

/** One file to send. `id` is also the `fileId` the host echoes in results and progress events. */
export interface QueueEntry {
  id: string;
  /** As the service names it. */
  name: string;
  /** The file actually sent: the original or a temporary prepared copy. */
  path: string;
  originalPath?: string;
  originalSize?: number;
  /** Bytes to send. */
  size: number;
  /** Single-PUT address, or the video's upload address. */
  presignedUrl?: string;
  presignedExpiresAt?: string;
  contentType: string;
  mimeType: string;
  storageKey?: string;
  sessionUploadId?: string;
  status: EntryStatus;
  bytesSent: number;
  attempts: number;
  error?: string;
  uploadType: UploadType;
  uploadMethod: UploadMethod;
  /** Lives only in memory: a multipart session does not survive a restart. */
  multipartSession?: MultipartSession;
  photoMetadata?: PhotoMetadata;
  /** A RAW file's JPEG preview, sent beside it. */
  isProof?: boolean;
  /** The gallery already held the file; nothing was sent. */
  skippedExisting?: boolean;
  streamUid?: string;
  tusThresholdBytes?: number;
}

export interface QueueStats {
  /** Counts leave out RAW preview entries; the byte sums include them. */
  total: number;
  completed: number;
  failed: number;
  uploading: number;
  queued: number;
  totalBytes: number;
  sentBytes: number;
}

/** What a refresher answers for one entry; null when the address could not be refreshed. */
export type RefreshAnswer =
  | { alreadyUploaded: true; storageKey?: string }
  | { alreadyUploaded?: false; presignedUrl: string; expiresAt?: string; storageKey?: string; uploadId?: string }
  | null;

export type UrlRefresher = (entry: QueueEntry) => Promise<RefreshAnswer>;

/** A file as the user picked it (or as `collect_upload_paths` listed it). */
/** A file the user picked: a file on disk as the host lists it. */
export type PickedFile = LocalFile;

export const MAX_ATTEMPTS = 3;

export function isPending(e: QueueEntry): boolean {
  return e.status === "queued" || e.status === "uploading";
}
