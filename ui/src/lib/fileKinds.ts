// What kind of file a name is, by its extension (lower-cased text after the last ".").

export type FileKind = "raw" | "image" | "video" | "other";

const RAW = new Set("cr2 cr3 crw nef nrw arw srf sr2 raf orf raw rw2 rwl pef ptx srw dng 3fr fff iiq dcr kdc mrw x3f erf mef mos bay rwz".split(" "));
const IMAGE = new Set("jpg jpeg png gif webp avif heic heif tif tiff psd bmp".split(" "));
const VIDEO = new Set("mp4 mov webm avi mkv".split(" "));

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export function fileKind(name: string): FileKind {
  const ext = extensionOf(name);
  if (RAW.has(ext)) return "raw";
  if (IMAGE.has(ext)) return "image";
  if (VIDEO.has(ext)) return "video";
  return "other";
}
