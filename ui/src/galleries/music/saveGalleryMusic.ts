// Saving the dialog's choice as the gallery's music: an upload is stored first and set through
// the design change, a favourite re-uses its stored track or its link, a library track is adopted.
import { updateGalleryDesign } from "../../service/endpoints/galleries";
import { adoptMusic, presignMusic } from "../../service/endpoints/music";
import { uploadFile } from "../../host/uploadCommands";
import { audioContentType } from "./audioFiles";
import type { MusicChoice } from "./musicChoice";
import { savedTimes, trackLabel } from "./trackTimes";

export const UPLOAD_FAILED = "Upload failed";

export async function saveGalleryMusic(galleryId: string, choice: MusicChoice): Promise<void> {
  const times = savedTimes(choice.range, choice.duration);
  if (choice.kind === "upload") {
    const { file } = choice;
    const contentType = audioContentType(file.name);
    const slot = await presignMusic(galleryId, { fileName: file.name, contentType, size: file.size });
    const sent = await uploadFile({ url: slot.presignedUrl, filePath: file.path, fileId: `gallery-music-${slot.storageKey}`, contentType });
    if (!sent.success) throw new Error(UPLOAD_FAILED);
    await updateGalleryDesign(galleryId, { music_source: "upload", music_storage_key: slot.storageKey, music_track_name: file.name, ...times });
    return;
  }
  if (choice.kind === "search") {
    await adoptMusic(galleryId, { trackId: choice.track.id, trackName: trackLabel(choice.track), ...times });
    return;
  }
  const { track } = choice;
  await updateGalleryDesign(
    galleryId,
    track.storageKey
      ? { music_source: "upload", music_storage_key: track.storageKey, music_track_name: trackLabel(track), ...times }
      : { music_source: "link", music_url: track.audioUrl ?? "", music_track_name: trackLabel(track) },
  );
}
