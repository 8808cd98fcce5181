// How a picked file travels: its MIME type by extension, and how names compare. The kind of a
// file (RAW, image, video, other) is the galleries' `fileKind`.
import { extensionOf } from "../lib/fileKinds";

const RAW_MIME: Record<string, string> = {
  cr2: "image/x-canon-cr2",
  cr3: "image/x-canon-cr3",
  crw: "image/x-canon-crw",
  nef: "image/x-nikon-nef",
  nrw: "image/x-nikon-nrw",
  arw: "image/x-sony-arw",
  srf: "image/x-sony-srf",
  sr2: "image/x-sony-sr2",
  dng: "image/x-adobe-dng",
  raf: "image/x-fuji-raf",
  rw2: "image/x-panasonic-rw2",
  rwl: "image/x-panasonic-rwl",
  orf: "image/x-olympus-orf",
  pef: "image/x-pentax-pef",
  ptx: "image/x-pentax-ptx",
  srw: "image/x-samsung-srw",
  "3fr": "image/x-hasselblad-3fr",
  fff: "image/x-hasselblad-fff",
  iiq: "image/x-phaseone-iiq",
  dcr: "image/x-kodak-dcr",
  kdc: "image/x-kodak-kdc",
  mrw: "image/x-minolta-mrw",
  x3f: "image/x-sigma-x3f",
  erf: "image/x-epson-erf",
  mef: "image/x-mamiya-mef",
  mos: "image/x-leaf-mos",
  bay: "image/x-casio-bay",
  rwz: "application/octet-stream",
  raw: "application/octet-stream",
};

const IMAGE_MIME: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  avif: "image/avif",
  heic: "image/heic",
  heif: "image/heif",
  bmp: "image/bmp",
  tif: "image/tiff",
  tiff: "image/tiff",
  psd: "image/vnd.adobe.photoshop",
};

const VIDEO_MIME: Record<string, string> = {
  mp4: "video/mp4",
  webm: "video/webm",
  mov: "video/quicktime",
  avi: "video/x-msvideo",
  mkv: "video/x-matroska",
};

export function mimeTypeOf(name: string): string {
  const ext = extensionOf(name);
  return RAW_MIME[ext] ?? IMAGE_MIME[ext] ?? VIDEO_MIME[ext] ?? "application/octet-stream";
}

/** Names compare by base name: folders stripped, trimmed, lower-cased. */
export function comparableName(name: string): string {
  return name
    .slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1)
    .trim()
    .toLowerCase();
}

/** The proof of a RAW file: its name with the extension replaced by ".proof.jpg". */
export function proofName(name: string): string {
  const dot = name.lastIndexOf(".");
  return `${dot < 0 ? name : name.slice(0, dot)}.proof.jpg`;
}

/** The folder part of a path, either separator. */
export function folderOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")));
}

/** Temporary copies live in the export folder "pelgo_uploads"; they never count as originals. */
export function isTemporaryCopy(path: string): boolean {
  return /(^|[/\\])pelgo_uploads([/\\]|$)/.test(path);
}
