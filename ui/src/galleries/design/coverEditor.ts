// Opening the cover editor window on a photo or video of a gallery.
import { windows } from "../../host";
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { isVideo } from "../../service/galleryImages";
import { hasFinals, pickTest } from "../../service/galleryPicks";
import { themeColours } from "./designOptions";

/** Whether `file` is the gallery's cover. */
export function isCover(g: Gallery, file: GalleryFile): boolean {
  const c = g.album_cover;
  if (c?.stream_uid && file.stream_uid) return c.stream_uid === file.stream_uid;
  const key = c?.storage_key || g.cover_storage_key;
  return Boolean(key) && key === file.storage_key;
}

/** The cover editor's address: the file, the gallery's names and counts, the focal point and the design. */
export function coverEditorUrl(g: Gallery, file: GalleryFile, studioName: string): string {
  const cover = isCover(g, file);
  const video = isVideo(file);
  const colours = themeColours(g);
  const photoCount =
    hasFinals(g) && (g.selection_status === "edited" || g.selection_status === "delivered")
      ? (g.edited_files?.length ?? g.total_files_delivered ?? 0)
      : (g.files ?? []).filter(pickTest(g)).length;
  const q = new URLSearchParams({
    selectionId: g._id,
    ...(video ? { streamUid: file.stream_uid ?? "", streamMp4Url: file.stream_mp4_url ?? "", isVideo: "1" } : { storageKey: file.storage_key }),
    clientName: g.client_name ?? "",
    studioName,
    eventTitle: g.event_title || g.booking_name || "Album",
    photoCount: String(photoCount),
    focalX: String(cover ? (g.album_cover?.focal_x ?? g.cover_focal_x ?? 0.5) : 0.5),
    focalY: String(cover ? (g.album_cover?.focal_y ?? g.cover_focal_y ?? 0.5) : 0.5),
    startSeconds: String(cover ? (g.album_cover?.start_seconds ?? 0) : 0),
    colorTheme: g.color_theme ?? "",
    themeBg: colours.background,
    themeText: colours.text,
    themeAccent: colours.accent,
    coverTemplate: g.cover_template ?? "classic",
    font: g.font ?? "classic",
  });
  return `index.html#/cover-editor?${q.toString()}`;
}

/** An open cover editor is closed first, so the new one starts from this file. */
export async function openCoverEditor(g: Gallery, file: GalleryFile, studioName: string): Promise<void> {
  if ((await windows.labels().catch(() => [] as string[])).includes("cover-editor")) await windows.close("cover-editor");
  await windows.create({
    label: "cover-editor",
    url: coverEditorUrl(g, file, studioName),
    title: "Gallery cover",
    width: 1200,
    height: 800,
    minWidth: 900,
    minHeight: 600,
  });
}
