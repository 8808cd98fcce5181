// Every key the interface keeps between runs, with the area that owns it. The store and
// storage helpers take only these keys, so a key is named, typed and owned in one place.
import type { ThemeChoice } from "../lib/theme";
import { THEME_KEY } from "../lib/theme";

export type KeyOwner =
  "session" | "shell" | "workspace" | "updates" | "galleries" | "uploads" | "downloads" | "albums" | "album-editor" | "tours" | "bookings" | "timesheet";

/** A key of the key-value store file; `T` is the JSON value kept under it. */
export interface StoreKey<T> {
  readonly area: "store";
  readonly name: string;
  readonly owner: KeyOwner;
  /** Type only: the value kept under the key. */
  readonly value?: T;
}

/** A key of the web view's local or session storage; values are text. */
export interface StorageKey {
  readonly area: "local" | "session";
  readonly name: string;
  readonly owner: KeyOwner;
}

/** The start of a family of store keys, for listing them. */
export interface StorePrefix {
  readonly area: "store-prefix";
  readonly name: string;
  readonly owner: KeyOwner;
}

const store = <T>(name: string, owner: KeyOwner): StoreKey<T> => ({ area: "store", name, owner });
const local = (name: string, owner: KeyOwner): StorageKey => ({ area: "local", name, owner });
const session = (name: string, owner: KeyOwner): StorageKey => ({ area: "session", name, owner });
const prefix = (name: string, owner: KeyOwner): StorePrefix => ({ area: "store-prefix", name, owner });

export interface StoredTokens {
  token: string;
  refreshToken: string;
}

export interface StoredUploadQueue {
  files: unknown[];
  savedAt: number;
}

export interface StoredUploadSession {
  params: unknown;
  presignContext: unknown;
  sourceFiles: Record<string, unknown>;
  followUp?: unknown[];
  reported?: string[];
}

export interface StoredPendingPick {
  request: unknown;
  followUp?: unknown[];
  sourceFiles: Record<string, unknown>;
  fileCount: number;
}

export const storeKeys = {
  authTokens: store<Partial<StoredTokens>>("auth_tokens", "session"),
  uploadQueue: store<StoredUploadQueue>("upload_queue", "uploads"),
  uploadSessionParams: store<StoredUploadSession | null>("upload_session_params", "uploads"),
  uploadPendingPick: store<StoredPendingPick | null>("upload_pending_pick", "uploads"),
  skipUploadConfirm: store<boolean>("skip_upload_confirm", "uploads"),
  uploadSelectionState: store<unknown>("upload_selection_state", "uploads"),
  uploadWatermarkEnabled: store<boolean>("upload_watermark_enabled", "uploads"),
  viewedGalleryEventIds: store<string[]>("viewed_gallery_event_ids", "galleries"),
  originalsFolder: (galleryId: string) => store<string>(`originals_folder_${galleryId}`, "downloads"),
  lightroomCatalog: (galleryId: string) => store<string>(`lightroom_catalog_${galleryId}`, "downloads"),
  albumImageCache: (bookingId: string) => store<Record<string, unknown>>(`album_image_cache_${bookingId}`, "albums"),
  albumHistoryIndex: (userId: string) => store<unknown[]>(`album_history_index__${userId}`, "albums"),
  albumHistory: (userId: string, id: string) => store<unknown>(`album_history__${userId}__${id}`, "albums"),
  albumDraft: (userId: string, albumId: string) => store<unknown>(`album_draft__${userId}__${albumId}`, "albums"),
  /** Unscoped forms written before history was kept per user; read once and migrated. */
  legacyAlbumHistoryIndex: store<unknown[]>("album_history_index", "albums"),
  legacyAlbumHistory: (id: string) => store<unknown>(`album_history_${id}`, "albums"),
  legacyAlbumDraft: (bookingId: string) => store<unknown>(`album_draft_${bookingId}`, "albums"),
  albumEditorSession: (sessionId: string) => store<unknown>(`album_editor_session_${sessionId}`, "album-editor"),
  guidedToursCompleted: store<string[]>("guided_tours_completed", "tours"),
  onboardingChecklistDismissed: store<boolean>("onboarding_checklist_dismissed", "shell"),
  theme: store<ThemeChoice>(THEME_KEY, "shell"),
  sidebarCollapsed: store<boolean>("pelgo_sidebar_collapsed", "shell"),
  moneyFiguresHidden: store<boolean>("pelgo_money_figures_hidden", "shell"),
} as const;

export const storePrefixes = {
  albumHistory: (userId: string) => prefix(`album_history__${userId}__`, "albums"),
  albumDraft: (userId: string) => prefix(`album_draft__${userId}__`, "albums"),
  legacyAlbumHistory: prefix("album_history_", "albums"),
  legacyAlbumDraft: prefix("album_draft_", "albums"),
  albumEditorSession: prefix("album_editor_session_", "album-editor"),
} as const;

export const localKeys = {
  /** Mirrors of the store's interface preferences, read before the store has opened. */
  theme: local(THEME_KEY, "shell"),
  sidebarCollapsed: local("pelgo_sidebar_collapsed", "shell"),
  moneyFiguresHidden: local("pelgo_money_figures_hidden", "shell"),
  pendingInviteToken: local("pelgo_pending_invite_token", "session"),
  /** The last profile "/me" answered, so a stored session paints its screens before asking again. */
  lastProfile: local("pelgo_last_profile", "session"),
  workspaceId: (userId: string) => local(`pelgo_workspace_id:${userId}`, "workspace"),
  /** The choice from before it was kept per user; read once and removed. */
  legacyWorkspaceId: local("pelgo_workspace_id", "workspace"),
  forceOnboarding: local("pelgo_force_onboarding", "shell"),
  seenReleaseNotes: local("pelgo_seen_release_notes", "updates"),
  copyFileNamesFormat: local("pelgo_copy_file_names_format", "galleries"),
  gallerySort: local("pelgo_gallery_sort", "galleries"),
  galleryGridOrder: local("pelgo_gallery_grid_order", "galleries"),
  bookingLastDepositPercent: local("pelgo_booking_last_deposit_percent", "bookings"),
  quoteRate: (id: string) => local(`pelgo_quote_rate_${id}`, "bookings"),
  lastEventLocation: local("pelgo_last_event_location", "bookings"),
  timesheetStudioId: local("pelgo_timesheet_studio_id", "timesheet"),
  timesheetPanelCollapsed: local("pelgo.timesheet.panelCollapsed", "timesheet"),
  albumSpacingUnit: local("pelgo.albumSpacingUnit", "album-editor"),
  albumEditorShowPrintGuides: local("pelgo.albumEditor.showPrintGuides", "album-editor"),
  albumGenerationReportsSeen: local("pelgo.albumGenerationReportsSeen", "albums"),
} as const;

export const sessionKeys = {
  createBookingDraft: (intent: string, id: string | null) => session(`create_booking_draft_${intent}_${id ?? "none"}`, "bookings"),
  timesheetOpenBooking: session("pelgo_timesheet_open_booking", "timesheet"),
} as const;
