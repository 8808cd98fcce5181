// Prepares one picked file for sending: its metadata, and the copy that travels — a 2400 px
// JPEG for Review uploads, a JPEG proof beside RAW files for the other types.
import type { PhotoMetadata } from "../service/endpoints/uploads";
import { compressProofToTemp, compressToTemp, readImageMetadata, type ImageMetadata } from "../host/uploadCommands";
import { mimeTypeOf, proofName } from "./fileTypes";
import { fileKind } from "../lib/fileKinds";
import type { PickedFile, UploadType } from "./types";

export const PROOF_MAX_WIDTH = 2400;
export const PROOF_QUALITY = 97;

export interface PrepareOptions {
  uploadType: UploadType;
  studioName: string;
  watermark: boolean;
  showLogo: boolean;
}

export interface PreparedFile {
  source: PickedFile;
  /** The file to send. */
  path: string;
  size: number;
  mimeType: string;
  metadata?: ImageMetadata;
  /** A RAW file's JPEG preview, sent as its own entry. */
  proof?: PickedFile;
  /** Temporary copies made for this file. */
  tempPaths: string[];
}

const warn = (what: string, file: PickedFile, e: unknown) => console.warn(`[uploads] ${what} failed for ${file.name}:`, e);

export async function prepareFile(file: PickedFile, o: PrepareOptions): Promise<PreparedFile> {
  const unchanged: PreparedFile = { source: file, path: file.path, size: file.size, mimeType: mimeTypeOf(file.name), tempPaths: [] };
  const kind = fileKind(file.name);
  if (kind !== "image" && kind !== "raw") return unchanged;
  const prepared = { ...unchanged };
  try {
    prepared.metadata = await readImageMetadata(file.path);
  } catch (e) {
    warn("reading metadata", file, e);
  }
  if (o.uploadType === "selection") {
    try {
      const copy = await compressToTemp({
        filePath: file.path,
        maxWidth: PROOF_MAX_WIDTH,
        quality: PROOF_QUALITY,
        studioName: o.studioName,
        watermark: o.watermark,
        showLogo: o.showLogo,
      });
      Object.assign(prepared, { path: copy.tempPath, size: copy.size, mimeType: "image/jpeg", tempPaths: [copy.tempPath] });
    } catch (e) {
      warn("compression", file, e);
    }
  } else if (kind === "raw") {
    try {
      const proof = await compressProofToTemp(file.path);
      prepared.proof = { name: proofName(file.name), path: proof.tempPath, size: proof.size };
      prepared.tempPaths = [proof.tempPath];
    } catch (e) {
      warn("proof", file, e);
    }
  }
  return prepared;
}

/** The record the service keeps beside a stored photo. */
export function photoMetadataOf(p: PreparedFile, storageKey: string, sequence: number, fileName = p.source.name): PhotoMetadata {
  const record: PhotoMetadata = { storage_key: storageKey, file_name: fileName, sequence };
  const m = p.metadata;
  if (!m || m.width <= 0 || m.height <= 0) return record;
  record.width = m.width;
  record.height = m.height;
  record.aspect_ratio = Math.round((m.width / m.height) * 1000) / 1000;
  if (m.orientation === "landscape" || m.orientation === "portrait" || m.orientation === "square") record.orientation = m.orientation;
  if (m.captured_at) record.captured_at = m.captured_at;
  if (m.camera_id) record.camera_id = m.camera_id;
  return record;
}
