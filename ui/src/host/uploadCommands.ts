// Typed calls of the host commands the upload road uses: transfers, preparation, temporary files.
import { invoke, listen, type Unlisten } from "./bridge";
import { asRecord } from "../lib/json";

/** A file on disk as the host lists it. */
export interface LocalFile {
  name: string;
  path: string;
  size: number;
}

export interface TransferResult {
  success: boolean;
  error?: string;
  etag?: string;
}

function transferResult(raw: unknown): TransferResult {
  const o = asRecord(raw);
  return {
    success: o.success === true,
    error: typeof o.error === "string" && o.error !== "" ? o.error : undefined,
    etag: typeof o.etag === "string" && o.etag !== "" ? o.etag : undefined,
  };
}

const str = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);
const count = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export async function uploadFile(a: { url: string; filePath: string; fileId: string; contentType: string }): Promise<TransferResult> {
  return transferResult(await invoke("upload_file", { ...a }));
}

export async function uploadFilePart(a: {
  url: string;
  filePath: string;
  fileId: string;
  offset: number;
  length: number;
  contentType: string;
}): Promise<TransferResult> {
  return transferResult(await invoke("upload_file_part", { ...a }));
}

export async function uploadVideoTus(a: { url: string; filePath: string; fileId: string }): Promise<TransferResult> {
  return transferResult(await invoke("upload_video_tus", { ...a }));
}

export async function uploadVideoSimple(a: { url: string; filePath: string; fileId: string; contentType: string }): Promise<TransferResult> {
  return transferResult(await invoke("upload_video_simple", { ...a }));
}

export function onUploadProgress(handler: (fileId: string, bytesSent: number) => void): Unlisten {
  return listen("upload-progress", (payload) => {
    const p = asRecord(payload);
    const id = str(p.file_id);
    if (id !== undefined) handler(id, count(p.bytes_sent));
  });
}

export interface ImageMetadata {
  width: number;
  height: number;
  orientation?: string;
  captured_at?: string;
  camera_id?: string;
}

export async function readImageMetadata(filePath: string): Promise<ImageMetadata> {
  const o = asRecord(await invoke("read_image_metadata_cmd", { filePath }));
  return {
    width: count(o.width),
    height: count(o.height),
    orientation: str(o.orientation),
    captured_at: str(o.captured_at),
    camera_id: str(o.camera_id),
  };
}

export interface TempFile {
  tempPath: string;
  size: number;
}

function tempFile(raw: unknown): TempFile {
  const o = asRecord(raw);
  const tempPath = str(o.temp_path);
  if (!tempPath) throw new Error("The host answered without a temporary file");
  return { tempPath, size: count(o.size) };
}

export async function compressToTemp(a: {
  filePath: string;
  maxWidth: number;
  quality: number;
  studioName: string;
  watermark: boolean;
  showLogo: boolean;
}): Promise<TempFile> {
  return tempFile(await invoke("compress_to_temp", { ...a }));
}

export async function compressProofToTemp(filePath: string): Promise<TempFile> {
  return tempFile(await invoke("compress_proof_to_temp", { filePath }));
}

export async function makeRenditionsToTemp(filePath: string): Promise<{ name: string; tempPath: string }[]> {
  const list = await invoke("make_renditions_to_temp", { filePath });
  return (Array.isArray(list) ? list : []).flatMap((raw) => {
    const o = asRecord(raw);
    const name = str(o.name);
    const tempPath = str(o.temp_path);
    return name && tempPath ? [{ name, tempPath }] : [];
  });
}

/** Deletes temporary copies; failures are of no consequence and are only logged. */
export async function cleanupTempFiles(paths: string[]): Promise<void> {
  if (paths.length === 0) return;
  try {
    await invoke("cleanup_temp_files", { paths });
  } catch (e) {
    console.warn("[uploads] cleaning temporary files failed:", e);
  }
}

export async function collectUploadPaths(paths: string[]): Promise<LocalFile[]> {
  const list = await invoke("collect_upload_paths", { paths });
  return (Array.isArray(list) ? list : []).flatMap((raw) => {
    const o = asRecord(raw);
    const name = str(o.name);
    const path = str(o.path);
    return name && path ? [{ name, path, size: count(o.size) }] : [];
  });
}

/** Removes what an interrupted upload left in the temporary folder: every file not in `keep` made before this run. */
export async function sweepTempFiles(keep: string[]): Promise<void> {
  try {
    await invoke("sweep_temp_files", { keep });
  } catch (e) {
    console.warn("[uploads] sweeping the temporary folder failed:", e);
  }
}

const PICKABLE = "jpg jpeg png gif webp avif heic heif tiff tif cr2 cr3 nef arw dng raf rw2 psd raw mp4 mov webm avi mkv".split(" ");

/** The native dialog for photos and videos; null when the user cancelled. */
export async function openFilesDialog(): Promise<string[] | null> {
  const list = await invoke("open_files_dialog", {
    options: {
      multiple: true,
      filters: [
        { name: "Photos & Videos", extensions: PICKABLE },
        { name: "All Files", extensions: ["*"] },
      ],
    },
  });
  return Array.isArray(list) ? list.filter((p): p is string => typeof p === "string") : null;
}
