// What the history index shows of an entry: title, counts, size label and cover photo.
import type { GeneratedAlbum } from "../../service/endpoints/albums";
import { albumSizeLabel } from "../screens/sizeLabel";
import { albumSize } from "../setup/setupRules";
import type { AlbumHistoryEntry, AlbumHistoryIndexEntry } from "../session/types";

export const albumTitleOf = (e: { bookingTitle?: string; clientName?: string }): string => e.bookingTitle || e.clientName || "New album";

function spreadCountOf(result: GeneratedAlbum | undefined): number {
  return result?.album.spreads?.length ?? result?.album.sections?.length ?? 0;
}

function coverOf(e: AlbumHistoryEntry): { coverStorageKey?: string; coverFileName: string } {
  const result = e.generateResponse;
  const coverId = result?.album.cover?.photo_id ?? result?.album.cover_photo_id;
  const cover = coverId ? result?.photos.find((p) => p.id === coverId) : undefined;
  if (cover) return { coverStorageKey: cover.storage_key, coverFileName: cover.file_name || "cover.jpg" };
  const first = e.pickerPhotos.find((p) => p.photo_id === e.selectedPhotoIds[0]) ?? e.pickerPhotos[0];
  return { coverStorageKey: first?.storage_key, coverFileName: first?.file_name || "photo.jpg" };
}

/** The entry with its counts, size label and cover worked out from what it holds. */
export function withFacts(e: AlbumHistoryEntry): AlbumHistoryEntry {
  const result = e.document ? { album: e.document.album, photos: e.document.photos } : e.generateResponse;
  return {
    ...e,
    albumTitle: albumTitleOf(e),
    photoCount: (e.document?.selectedPhotoIds ?? e.selectedPhotoIds).length,
    spreadCount: spreadCountOf(result),
    albumSizeLabel: albumSizeLabel(result?.album.album_size ?? albumSize(e.setup)),
    ...coverOf(e),
  };
}

export function indexLine(e: AlbumHistoryEntry): AlbumHistoryIndexEntry {
  const { setup: _setup, selectedPhotoIds: _ids, pickerPhotos: _photos, generateResponse: _result, document: _document, ...line } = e;
  return line;
}
