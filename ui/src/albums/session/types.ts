// The records that carry an album between the picker, the local history and the editor window.
import type { GeneratedAlbum, PickerPhoto } from "../../service/endpoints/albums";

/** The choices one generation was made with; kept locally with each album. */
export interface AlbumSetup {
  /** A preset id ("12x12") or "custom". */
  preset: string;
  customWidthIn: number;
  customHeightIn: number;
  maxPages: number;
  preferSpreads: true;
  style: string;
  fileType: string;
  photoCount?: number;
  storyRecipe?: "itinerary";
  openingSpreads?: number;
}

/** What the editor window starts from: the generated record and the photos chosen for it. */
export interface EditorDocument {
  title: string;
  album: GeneratedAlbum["album"];
  photos: GeneratedAlbum["photos"];
  selectedPhotoIds: string[];
}

/** A spread the editor should show when it opens. */
export interface FocusTarget {
  albumId: string;
  spreadKey?: string;
  openFeedback?: boolean;
}

export type HistoryStatus = "generating" | "ready";

/** The index keeps these fields of each entry, plus the cover. */
export interface AlbumHistoryIndexEntry {
  id: string;
  bookingId: string;
  albumId?: string;
  clientName?: string;
  bookingTitle?: string;
  albumTitle: string;
  savedAt: number;
  photoCount: number;
  spreadCount: number;
  albumSizeLabel: string;
  /** Missing means "ready". */
  status?: HistoryStatus;
  generationMessage?: string;
  coverStorageKey?: string;
  coverFileName?: string;
}

/** One generated or started album, kept locally so that it can be reopened. */
export interface AlbumHistoryEntry extends AlbumHistoryIndexEntry {
  setup: AlbumSetup;
  selectedPhotoIds: string[];
  pickerPhotos: PickerPhoto[];
  generateResponse?: GeneratedAlbum;
  document?: EditorDocument;
}

/** The hand-over record the editor window reads at start. */
export interface EditorSession {
  sessionId: string;
  userId: string | null;
  bookingId: string;
  albumId?: string;
  clientName?: string;
  setup: AlbumSetup;
  selectedPhotoIds: string[];
  pickerPhotos: PickerPhoto[];
  generateResponse?: GeneratedAlbum;
  document?: EditorDocument;
  initialCanvasView: "edit" | "overview";
  historyId?: string;
  focusTarget?: FocusTarget;
  createdAt: number;
}
