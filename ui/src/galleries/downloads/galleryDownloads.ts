// What a gallery download saves: an image from its stored address, a video from its MP4 once
// that is ready; files without an address are counted as videos still processing.
import type { GalleryFile } from "../../service/endpoints/galleries";
import { imageUrl } from "../../service/images";
import { isVideo, videoPlaybackUrl } from "../../service/galleryImages";
import type { DownloadItem } from "../../host/downloads";

export function downloadItemsOf(files: readonly GalleryFile[]): { items: DownloadItem[]; skippedVideos: number } {
  const items: DownloadItem[] = [];
  let skippedVideos = 0;
  for (const f of files) {
    const url = isVideo(f) ? videoPlaybackUrl(f) : imageUrl(f.storage_key);
    if (url) items.push({ url, file_name: f.file_name });
    else skippedVideos += 1;
  }
  return { items, skippedVideos };
}
