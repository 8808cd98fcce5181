// Addresses of a gallery's pictures: the image host's resizing addresses, the pre-made
// renditions, RAW proofs, and the video delivery service's thumbnails.
import type { GalleryFile } from "./endpoints/galleries";
import { imageUrl } from "./images";
import { settings } from "./settings";
import { extensionOf, fileKind } from "../lib/fileKinds";

export interface ImageSize {
  width: number;
  quality: number;
}

export const SIZES = {
  grid: { width: 800, quality: 85 },
  large: { width: 1600, quality: 90 },
  small: { width: 300, quality: 85 },
  final: { width: 1200, quality: 88 },
} as const satisfies Record<string, ImageSize>;

/** Widest picture the "thumb" rendition serves; anything wider takes "display". */
const THUMB_RENDITION_WIDTH = 800;

/** The image host's resized copy of a storage key or address. */
export function resizedUrl(keyOrUrl: string | null | undefined, size: ImageSize): string | null {
  const absolute = imageUrl(keyOrUrl);
  if (absolute === null) return null;
  return `${settings().imageHostUrl}/cdn-cgi/image/width=${size.width},quality=${size.quality},format=auto/${absolute}`;
}

/** The pre-made rendition of an uploaded photo that serves `width`. */
export function renditionUrl(keyOrUrl: string | null | undefined, width: number): string | null {
  const absolute = imageUrl(keyOrUrl);
  if (absolute === null) return null;
  return `${absolute}.r-${width <= THUMB_RENDITION_WIDTH ? "thumb" : "display"}.jpg`;
}

export function isVideo(file: Pick<GalleryFile, "media_type" | "file_name">): boolean {
  if (file.media_type) return file.media_type === "video";
  return fileKind(file.file_name) === "video";
}

/** The video delivery service's frame at the file's cover second (1 s unless set, never below 0). */
export function videoThumbnailUrl(file: Pick<GalleryFile, "stream_uid" | "cover_start_seconds">): string | null {
  if (!file.stream_uid) return null;
  const t = Math.max(0, file.cover_start_seconds ?? 1);
  return `${settings().videoUrl}/${encodeURIComponent(file.stream_uid)}/thumbnails/thumbnail.jpg?time=${t}s`;
}

/** Where a video plays from, unless the service says its MP4 is not ready yet. */
export function videoPlaybackUrl(file: Pick<GalleryFile, "stream_mp4_url" | "stream_mp4_ready">): string | null {
  if (file.stream_mp4_ready === false) return null;
  return file.stream_mp4_url || null;
}

function photoUrl(file: GalleryFile, key: string | undefined, size: ImageSize): string | null {
  if (fileKind(file.file_name) === "raw" && file.proof_storage_key) return resizedUrl(file.proof_storage_key, size);
  if (file.renditions_version === 1) return renditionUrl(key, size.width);
  // The image host does not resize AVIF: the original is shown as it is.
  if (extensionOf(file.file_name) === "avif") return imageUrl(key);
  return resizedUrl(key, size);
}

/** The picture of a proof at one of the screen's sizes: a poster or frame for a video. */
export function fileImageUrl(file: GalleryFile, size: ImageSize): string | null {
  if (isVideo(file)) return file.poster_storage_key ? resizedUrl(file.poster_storage_key, size) : videoThumbnailUrl(file);
  return photoUrl(file, file.storage_key, size);
}

/** A final's preview: its full-resolution export when there is one. */
export function finalPreviewUrl(file: GalleryFile): string | null {
  if (isVideo(file)) return fileImageUrl(file, SIZES.final);
  return photoUrl(file, file.export_storage_key || file.storage_key, SIZES.final);
}
