// Upload sessions: presigned addresses, multipart and video sessions, renditions and completion.
import { field, text } from "../normalize";
import { asRecord } from "../../lib/json";
import { send } from "./request";

/** Sent with presign, multipart initiation and video requests. */
export interface UploadContext {
  client_id?: string;
  client_name?: string;
  booking_id?: string;
  event_id?: string;
  event_name?: string;
  upload_type?: string;
  extra_invoice_id?: string;
}

export interface UploadFileSpec {
  name: string;
  size: number;
  mime_type: string;
}

export interface PhotoMetadata {
  storage_key: string;
  file_name: string;
  proof_storage_key?: string;
  width?: number;
  height?: number;
  orientation?: "landscape" | "portrait" | "square";
  aspect_ratio?: number;
  captured_at?: string;
  camera_id?: string;
  sequence?: number;
}

export interface PresignedFile {
  name: string;
  presigned_url?: string;
  storage_key?: string;
  expires_at?: string;
  already_uploaded?: boolean;
  mime_type?: string;
  upload_id?: string;
}

export interface PresignAnswer {
  upload_id?: string;
  booking_id?: string;
  event_id?: string;
  booking_code?: string;
  gallery_url?: string;
  files: PresignedFile[];
  rejected_files: { name: string; error: string }[];
}

export interface PresignRefresh {
  presigned_url?: string;
  expires_at?: string;
  storage_key?: string;
  already_uploaded?: boolean;
  upload_id?: string;
}

export interface MultipartSession {
  upload_id: string;
  storage_key: string;
  part_size: number;
  event_id?: string;
  mime_type?: string;
}

export interface VideoUploadSlot {
  stream_uid: string;
  upload_url: string;
  tus_threshold_bytes: number;
  mime_type?: string;
  upload_id?: string;
  event_id?: string;
  booking_id?: string;
  gallery_url?: string;
}

export interface RenditionSlots {
  files: { storage_key: string; renditions: { name: string; presigned_url: string }[] }[];
}

export interface UploadCompletion {
  upload_id: string;
  client_id?: string;
  client_name?: string;
  booking_id?: string;
  event_id?: string;
  upload_type?: string;
  file_count: number;
  completed_files: string[];
  failed_files?: string[];
  file_metadata?: PhotoMetadata[];
}

/** A presigned file names itself `name` or `filename`, its type `mime_type` or `content_type`. */
function presignedFile(raw: unknown): PresignedFile {
  const o = asRecord(raw);
  return {
    ...(o as Omit<PresignedFile, "name" | "mime_type">),
    name: text(field(o, "name", ["filename"])) ?? "",
    mime_type: text(field(o, "mimeType", ["content_type"])),
  };
}

/** Addresses for up to 50 files; `upload_id` from the second batch on. */
export async function presignUploads(req: UploadContext & { upload_id?: string; files: UploadFileSpec[] }): Promise<PresignAnswer> {
  const o = asRecord(await send("POST", "/uploads/presign", req));
  return {
    ...(o as Partial<PresignAnswer>),
    files: (Array.isArray(o.files) ? o.files : []).map(presignedFile),
    rejected_files: Array.isArray(o.rejected_files) ? (o.rejected_files as PresignAnswer["rejected_files"]) : [],
  };
}

/** A fresh address for one file; `name` stands in when the file has no storage key yet. */
export function refreshPresign(req: { upload_id: string; storage_key?: string; name?: string; size: number; mime_type: string }): Promise<PresignRefresh> {
  return send<PresignRefresh>("POST", "/uploads/presign/refresh", req);
}

/** The storage keys the service already holds. */
export async function checkUploadedFiles(req: { upload_id: string; files: { storage_key: string; size: number }[] }): Promise<string[]> {
  const uploaded = asRecord(await send("POST", "/uploads/files/check", req)).uploaded;
  return Array.isArray(uploaded) ? (uploaded as string[]) : [];
}

export function initiateMultipart(req: UploadContext & { file: UploadFileSpec }): Promise<MultipartSession> {
  return send<MultipartSession>("POST", "/uploads/multipart/initiate", req);
}

export function multipartPartUrl(req: { upload_id: string; part_number: number; storage_key: string }): Promise<{ presigned_url: string }> {
  return send("POST", "/uploads/multipart/part-url", req);
}

export async function completeMultipart(req: {
  upload_id: string;
  parts: { part_number: number; etag: string }[];
  storage_key: string;
  file_metadata?: PhotoMetadata;
}): Promise<void> {
  await send("POST", "/uploads/multipart/complete", req);
}

export async function abortMultipart(req: { upload_id: string; storage_key?: string }): Promise<void> {
  await send("POST", "/uploads/multipart/abort", req);
}

export function videoDirectUpload(req: UploadContext & { file: UploadFileSpec }): Promise<VideoUploadSlot> {
  return send<VideoUploadSlot>("POST", "/uploads/video/direct-upload", req);
}

export function presignRenditions(storageKeys: string[]): Promise<RenditionSlots> {
  return send<RenditionSlots>("POST", "/uploads/renditions/presign", { storage_keys: storageKeys });
}

export async function completeRenditions(storageKeys: string[]): Promise<void> {
  await send("POST", "/uploads/renditions/complete", { storage_keys: storageKeys });
}

export async function completeUpload(req: UploadCompletion): Promise<void> {
  await send("POST", "/uploads/complete", req);
}
