// The upload session kept in the store while an upload runs or has failures to retry: the
// service's session id with the names of the destination, the context for new presign
// requests, and where the user's originals are.
import type { UploadContext } from "../service/endpoints/uploads";
import { isRecord } from "../lib/json";
import { storeGet, storeSet } from "../service/store";
import { storeKeys } from "../service/keys";
import type { PickedFile, UploadType } from "./types";

/** The destination of an upload, as the screens name it. */
export interface UploadDestination {
  clientId?: string;
  clientName?: string;
  bookingId?: string;
  bookingName?: string;
  eventId?: string;
  eventName?: string;
  uploadType: UploadType;
  extraInvoiceId?: string;
}

export interface UploadRequest extends UploadDestination {
  filePaths: PickedFile[];
  studioName: string;
  watermarkEnabled: boolean;
  showPelgoLogo: boolean;
}

export interface SessionParams extends UploadDestination {
  uploadId: string;
  fileCount: number;
  studioName: string;
  watermarkEnabled: boolean;
  showPelgoLogo: boolean;
}

export interface UploadSession {
  params: SessionParams;
  presignContext: UploadDestination;
  /** The user's originals by file name, to find them again for a retry. */
  sourceFiles: Record<string, { path: string; size: number }>;
  /** Videos of a mixed Review pick that still go out as a Delivery upload after the photos. */
  followUp?: PickedFile[];
  /** Upload types whose completion has run (reported, renditions made); a retry takes its types off. */
  reported?: UploadType[];
}

export function destinationOf(r: UploadDestination): UploadDestination {
  return {
    clientId: r.clientId,
    clientName: r.clientName,
    bookingId: r.bookingId,
    bookingName: r.bookingName,
    eventId: r.eventId,
    eventName: r.eventName,
    uploadType: r.uploadType,
    extraInvoiceId: r.extraInvoiceId,
  };
}

/** The context the service takes with presign, multipart and video requests. */
export function contextBody(d: UploadDestination): UploadContext {
  const body: UploadContext = {
    client_id: d.clientId,
    client_name: d.clientName,
    booking_id: d.bookingId,
    event_id: d.eventId,
    event_name: d.eventName,
    upload_type: d.uploadType,
    extra_invoice_id: d.extraInvoiceId,
  };
  return Object.fromEntries(Object.entries(body).filter(([, v]) => v !== undefined && v !== ""));
}

export function sourceFilesOf(files: readonly PickedFile[]): UploadSession["sourceFiles"] {
  return Object.fromEntries(files.map((f) => [f.name, { path: f.path, size: f.size }]));
}

function readSession(raw: unknown): UploadSession | null {
  if (!isRecord(raw) || !isRecord(raw.params) || !isRecord(raw.presignContext)) return null;
  const params = raw.params as Partial<SessionParams>;
  if (typeof params.uploadId !== "string" || !params.uploadType) return null;
  return {
    params: params as SessionParams,
    presignContext: raw.presignContext as unknown as UploadDestination,
    sourceFiles: isRecord(raw.sourceFiles) ? (raw.sourceFiles as UploadSession["sourceFiles"]) : {},
    followUp: Array.isArray(raw.followUp) ? (raw.followUp as PickedFile[]) : undefined,
    reported: Array.isArray(raw.reported) ? (raw.reported as UploadType[]) : undefined,
  };
}

export async function loadSession(): Promise<UploadSession | null> {
  return readSession(await storeGet(storeKeys.uploadSessionParams));
}

/** Null forgets the session. */
export async function saveSession(session: UploadSession | null): Promise<void> {
  try {
    await storeSet(storeKeys.uploadSessionParams, session);
  } catch (e) {
    console.warn("[uploads] storing the upload session failed:", e);
  }
}
