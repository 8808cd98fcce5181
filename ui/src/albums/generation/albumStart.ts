// Starting an album from the picker: reopen a matching one from history, or generate a new one
// (tracked in history from the first moment) and hand it to the editor window; or start blank.
import { invalidateAutoSelection } from "../../service/cache";
import { saveAlbumDraft, type PickerPhoto } from "../../service/endpoints/albums";
import { albumHistoryUser } from "../../service/albumHistoryUser";
import {
  completeHistoryEntry,
  createHistoryEntry,
  discardGeneratingEntry,
  findReusableEntry,
  listHistory,
  migrateLegacyHistory,
  openHistoryEntry,
  saveLocalDraft,
  updateHistoryEntry,
} from "../history";
import { ofAlbum } from "../history/reuse";
import { startBackgroundPhotoCache } from "../photoCache/albumImageCache";
import { AlbumGenerateCancelledError, generateAlbum, type GenerationProgress } from "../screens/generateAlbum";
import { blankDocument, documentFromResult, resultOf } from "../session/document";
import { handOverToEditor } from "../session/openEditor";
import type { AlbumSetup } from "../session/types";
import { albumSize } from "../setup/setupRules";
import { generationRequest } from "./generationRequest";

export type Notify = (text: string, kind: "success" | "error" | "info") => void;

export interface AlbumStart {
  bookingId: string;
  albumId: string;
  clientName?: string;
  bookingTitle?: string;
  setup: AlbumSetup;
  selectedPhotoIds: string[];
  pickerPhotos: PickerPhoto[];
  /** The selection was restored from history rather than made now. */
  selectionFromHistory: boolean;
}

/** "opened": a new album is in the editor; "reopened": a saved one is; anything else left the picker as it was. */
export type StartOutcome = "opened" | "reopened" | "stopped";

/** What the history entry and the editor session keep of a start. */
function recordFields({ selectionFromHistory: _restored, ...fields }: AlbumStart) {
  return fields;
}

const title = (s: AlbumStart) => s.bookingTitle || s.clientName || "New album";
const editorName = (s: AlbumStart) => s.clientName || "Album";

async function reopenSaved(start: AlbumStart, notify: Notify): Promise<StartOutcome | null> {
  const reusable = await findReusableEntry(start);
  if (!start.selectionFromHistory && !reusable) return null;
  if ((await listHistory()).some((e) => ofAlbum(start)(e) && e.status === "generating")) {
    notify("Album is already generating — see Your albums", "info");
    return "stopped";
  }
  if (!reusable || !(await openHistoryEntry(reusable.id))) {
    notify("Could not open saved album", "error");
    return "stopped";
  }
  return "reopened";
}

export async function startAlbumGeneration(
  start: AlbumStart,
  run: { signal: AbortSignal; onProgress: (p: GenerationProgress) => void; onWarnings: (w: string[]) => void; notify: Notify },
): Promise<StartOutcome> {
  const { notify } = run;
  const reopened = await reopenSaved(start, notify);
  if (reopened) return reopened;
  const { bookingId, albumId, selectedPhotoIds } = start;
  const fields = recordFields(start);
  const entry = await createHistoryEntry({ ...fields, status: "generating", generationMessage: "Starting album design…" });
  try {
    const wanted = new Set(selectedPhotoIds);
    startBackgroundPhotoCache(
      bookingId,
      albumId,
      start.pickerPhotos.filter((p) => wanted.has(p.photo_id)),
      run.signal,
    );
    const made = await generateAlbum(bookingId, albumId, generationRequest(start.setup, selectedPhotoIds), {
      fileType: start.setup.fileType,
      signal: run.signal,
      onProgress: run.onProgress,
      onWarnings: run.onWarnings,
    });
    const result = { album: made.album, photos: made.photos };
    const document = documentFromResult(result, selectedPhotoIds, title(start));
    await handOverToEditor({
      ...fields,
      clientName: editorName(start),
      generateResponse: result,
      document,
      initialCanvasView: "overview",
      historyId: entry.id,
    });
    notify("Album ready — editing in a new window", "success");
    void (async () => {
      await saveLocalDraft(albumId, result);
      const user = albumHistoryUser();
      if (user) await migrateLegacyHistory(user);
      await completeHistoryEntry(entry.id, result, document);
      invalidateAutoSelection(albumId);
    })().catch((e: unknown) => {
      console.warn("Saving the generated album failed:", e);
      notify("Album opened, but saving to history failed — reopen from Your albums if needed", "error");
    });
    return "opened";
  } catch (e) {
    await discardGeneratingEntry(entry.id).catch(() => {});
    if (!(e instanceof AlbumGenerateCancelledError)) notify(e instanceof Error && e.message ? e.message : "Generation failed", "error");
    return "stopped";
  }
}

/** An album with only its covers and the selected photos in the tray, laid out by hand in the editor. */
export async function startBlankAlbum(start: AlbumStart, notify: Notify): Promise<boolean> {
  try {
    const document = blankDocument(start.pickerPhotos, start.selectedPhotoIds, title(start), albumSize(start.setup), start.setup.maxPages);
    const result = resultOf(document);
    const fields = recordFields(start);
    const entry = await createHistoryEntry({ ...fields, status: "generating", generationMessage: "Blank album" });
    await updateHistoryEntry(entry.id, { generateResponse: result, document });
    await handOverToEditor({ ...fields, clientName: editorName(start), generateResponse: result, document, initialCanvasView: "edit", historyId: entry.id });
    notify("Blank album open — drag photos onto ＋ in the timeline to add spreads", "success");
    void Promise.all([saveLocalDraft(start.albumId, result), saveAlbumDraft(start.bookingId, start.albumId, result)]).catch((e: unknown) =>
      console.warn("Saving the blank album's draft failed:", e),
    );
    return true;
  } catch (e) {
    console.warn("Starting a blank album failed:", e);
    notify("Couldn't start a blank album", "error");
    return false;
  }
}
