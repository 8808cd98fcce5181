// The document the editor window starts from: a generated album, or a blank one with only covers.
import type { AlbumSize, GeneratedAlbum, GeneratedPhoto, PickerPhoto } from "../../service/endpoints/albums";
import type { EditorDocument } from "./types";

const COVER_LAYOUT = "cover_full_bleed";

export function documentFromResult(result: GeneratedAlbum, selectedPhotoIds: string[], title: string): EditorDocument {
  return { title: result.album.title || title, album: result.album, photos: result.photos, selectedPhotoIds };
}

const generatedPhoto = (p: PickerPhoto): GeneratedPhoto => ({
  id: p.photo_id,
  storage_key: p.storage_key,
  file_name: p.file_name,
  ...(p.export_storage_key ? { export_storage_key: p.export_storage_key } : {}),
  ...(p.proof_storage_key ? { proof_storage_key: p.proof_storage_key } : {}),
  ...(p.orientation ? { orientation: p.orientation } : {}),
  ...(p.aspect_ratio ? { aspect_ratio: p.aspect_ratio } : {}),
});

/** Front and back cover only; the selected photos wait in the tray. */
export function blankDocument(photos: readonly PickerPhoto[], selectedPhotoIds: string[], title: string, size: AlbumSize, maxPages: number): EditorDocument {
  const wanted = new Set(selectedPhotoIds);
  return {
    title,
    album: {
      title,
      cover: { layout: COVER_LAYOUT },
      back_cover: { layout: COVER_LAYOUT },
      spreads: [],
      album_size: size,
      page_budget: { max_pages: maxPages, used_pages: 0 },
      generated_at: new Date().toISOString(),
    },
    photos: photos.filter((p) => wanted.has(p.photo_id)).map(generatedPhoto),
    selectedPhotoIds,
  };
}

export const resultOf = (d: EditorDocument): GeneratedAlbum => ({ album: d.album, photos: d.photos });
