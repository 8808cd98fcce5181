// Reopening an album in the editor window: from the local history, or from the service's draft.
import { getAlbumDraft } from "../../service/endpoints/albums";
import { documentFromResult } from "../session/document";
import { handOverToEditor } from "../session/openEditor";
import type { FocusTarget } from "../session/types";
import { getHistoryEntry } from "./historyEntries";
import { pickerPhotosOf, setupOf } from "./savedAlbum";
import { entryPhotoIds } from "./reuse";

/** Opens the entry in a new editor session; false when the entry no longer exists. */
export async function openHistoryEntry(historyId: string, opts: { focusTarget?: FocusTarget } = {}): Promise<boolean> {
  const entry = await getHistoryEntry(historyId);
  if (!entry) return false;
  const document = entry.document ?? (entry.generateResponse ? documentFromResult(entry.generateResponse, entryPhotoIds(entry), entry.albumTitle) : undefined);
  await handOverToEditor({
    bookingId: entry.bookingId,
    albumId: entry.albumId,
    clientName: entry.clientName || entry.bookingTitle || entry.albumTitle,
    setup: entry.setup,
    selectedPhotoIds: entry.selectedPhotoIds,
    pickerPhotos: entry.pickerPhotos,
    generateResponse: entry.generateResponse,
    document,
    initialCanvasView: "edit",
    historyId: entry.id,
    ...(opts.focusTarget ? { focusTarget: opts.focusTarget } : {}),
  });
  return true;
}

/** Opens the album's saved draft from the service; false when it has none. */
export async function openServerDraft(bookingId: string, albumId: string, clientName?: string): Promise<boolean> {
  const draft = await getAlbumDraft(bookingId, albumId);
  if (!draft) return false;
  const pickerPhotos = pickerPhotosOf(draft);
  const selectedPhotoIds = pickerPhotos.map((p) => p.photo_id);
  await handOverToEditor({
    bookingId,
    albumId,
    clientName,
    setup: setupOf(draft),
    selectedPhotoIds,
    pickerPhotos,
    generateResponse: draft,
    document: documentFromResult(draft, selectedPhotoIds, clientName || "Album"),
    initialCanvasView: "edit",
  });
  return true;
}
