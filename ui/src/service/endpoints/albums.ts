// Photobooks of a booking: listing, the photo picker, analysis and generation, proofing,
// versions, publishing, itinerary and music. Paths below "/bookings/{id}/albums/{albumId}".
import { ApiError } from "../errors";
import { asRecord } from "../../lib/json";
import { listIn } from "./answers";
import { getJson, send, sendLong } from "./request";

export interface AlbumSize {
  preset: string;
  width_in: number;
  height_in: number;
  orientation: "square" | "landscape" | "portrait";
}

export interface AlbumSummary {
  album_id: string;
  booking_id: string;
  client_name?: string;
  booking_name?: string;
  source_label?: string;
  source_event_ids?: string[];
  album_size?: AlbumSize;
  published?: boolean;
  published_at?: string | null;
  updated_at?: string;
  cover_photo_url?: string;
  cover_object_position?: string;
}

export interface AlbumListQuery {
  search?: string;
  status?: "draft" | "published";
  bookingId?: string;
  limit?: number;
  skip?: number;
}

export interface FaceBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PickerPhoto {
  photo_id: string;
  event_id?: string;
  event_name?: string;
  event_sort_order?: number;
  file_name: string;
  storage_key: string;
  export_storage_key?: string;
  proof_storage_key?: string;
  file_type: string;
  client_selected?: boolean;
  analysis_status?: "ready" | "skipped" | "failed";
  album_worthy?: boolean;
  cull_reason?: string;
  duplicate_cluster_id?: string;
  story_rank?: number;
  emotion_score?: number;
  hero?: boolean;
  scene?: string;
  shot_type?: string;
  face_count?: number;
  faces_direction?: string;
  face_boxes?: FaceBox[];
  primary_face_box?: FaceBox;
  orientation?: string;
  width?: number;
  height?: number;
  aspect_ratio?: number;
  captured_at?: string;
  sequence?: number;
  recommended_usage?: string;
  dominant_tone?: string;
  brightness?: number;
  is_black_and_white?: boolean;
  description?: string;
  moment_key?: string;
  subject_focus?: string;
  arc_roles?: string[];
  renditions_version?: number;
}

export interface AlbumSlot {
  slot: string;
  photo_id?: string;
  crop?: Record<string, number>;
  bounds?: Record<string, number>;
  layers?: Record<string, unknown>[];
}

export interface AlbumPage {
  layout: string;
  slots: AlbumSlot[];
}

export interface AlbumCover {
  layout?: string;
  photo_id?: string;
  background_color?: string;
  locked?: boolean;
  ai_sig?: string;
  crop?: Record<string, number>;
  layers?: Record<string, unknown>[];
}

export interface AlbumSpread {
  key: string;
  locked?: boolean;
  ai_sig?: string;
  spread_index?: number;
  page_numbers?: [number, number];
  section?: string;
  background_color?: string;
  left: AlbumPage;
  right: AlbumPage;
}

/** The album record inside every generation result, draft, version and save. */
export interface AlbumRecord {
  title?: string;
  cover?: AlbumCover;
  cover_photo_id?: string;
  back_cover?: AlbumCover;
  spreads?: AlbumSpread[];
  sections?: unknown[];
  photo_order?: string[];
  unused_photo_ids?: string[];
  page_budget?: { max_pages: number; used_pages: number };
  album_size?: AlbumSize;
  options?: {
    prefer_spreads?: boolean;
    include_cover?: boolean;
    page_count_includes_cover?: boolean;
    style?: string;
    story_recipe?: string;
    opening_spreads?: number;
  };
  generated_at?: string;
  quality_status?: string;
  layout_final?: boolean;
  improved_album?: AlbumRecord;
  /** Fraction of the page height. */
  spacing?: number;
  spacing_in?: number;
  spine_gap_in?: number;
  spine_width_in?: number;
  cover_overhang_in?: number;
}

export interface GeneratedPhoto {
  id: string;
  storage_key: string;
  export_storage_key?: string;
  proof_storage_key?: string;
  file_name?: string;
  orientation?: string;
  aspect_ratio?: number;
  scene?: string;
  emotion_score?: number;
  hero?: boolean;
  shot_type?: string;
  story_rank?: number;
  recommended_usage?: string;
  face_count?: number;
  faces_direction?: string;
  dominant_tone?: string;
  brightness?: number;
  is_black_and_white?: boolean;
}

export interface GeneratedAlbum {
  album: AlbumRecord;
  photos: GeneratedPhoto[];
}

export interface GenerationRequest {
  selected_photo_ids: string[];
  max_pages: number;
  album_size: AlbumSize;
  options: {
    prefer_spreads: true;
    include_cover: true;
    style: string;
    story_recipe?: "itinerary";
    opening_spreads?: number;
  };
  photo_count?: number;
  wait_for_analysis: false;
}

export interface GenerationJob {
  /** "completed" and "failed" end a job; "running" and anything else mean it is still going. */
  status: string;
  error?: string;
  album?: AlbumRecord;
  photos?: GeneratedPhoto[];
}

export interface AnalysisStatus {
  total: number;
  ready: number;
  complete: boolean;
}

export interface AutoSelection {
  photo_ids: string[];
  warnings: string[];
  selection_count: number;
  scene_breakdown: Record<string, number>;
}

export interface ItineraryItem {
  kind: "opening" | "entrance" | "program";
  title: string;
  role?: string;
  role_confidence?: number;
  photo_ids: string[];
}

export interface Itinerary {
  items: ItineraryItem[];
  source?: string;
}

export interface PublishStatus {
  published: boolean;
  has_unpublished_changes?: boolean;
  share_url?: string;
  revision?: number;
}

export interface ProofingComment {
  id: string;
  status: "open" | "resolved";
  spread_index: number;
  spread_key?: string;
  text?: string;
  photo_id?: string;
  author_name?: string;
}

export interface Proofing {
  published: boolean;
  revision?: number;
  approval?: { status: "pending" | "approved" | "changes_requested" };
  comments: ProofingComment[];
}

export interface ProofingSummary {
  summary: string;
  tasks: { task: string; comment_ids: string[]; spread_label?: string }[];
  source: string;
}

export interface AlbumReview {
  overall: string;
  issues: { issue: string; spread_index: number }[];
  fixes: unknown[];
}

export interface AlbumVersion {
  version_id: string;
  label?: string;
  reason?: "manual" | "before_regenerate" | "before_restore";
  cover_photo_id?: string;
  album?: AlbumRecord;
}

export interface AlbumStyle {
  ready: boolean;
  weights?: Record<string, number>;
  template_affinity?: Record<string, number>;
  preferred_spacing?: number;
}

/** One recorded editor action; `meta` depends on `action_type`. */
export interface EditorAction {
  action_type: string;
  spread_index: number;
  from_layout?: string;
  to_layout?: string;
  wedding_style?: string;
  photo_id?: string;
  photo_scene?: string;
  photo_relationship_type?: string;
  meta?: Record<string, unknown>;
}

/** The service decides the shape of the album's music choice. */
export type AlbumMusic = Record<string, unknown>;

export interface Moments {
  status?: string;
  photo_limit?: number;
  pick_count?: number;
  photo_ids?: string[];
  event_ids?: string[];
  title?: string;
  invited_at?: string | null;
  submitted_at?: string | null;
  delivered_collection_count?: number;
  client_has_email?: boolean;
}

/** Time-outs of the long album requests. */
export const REVIEW_TIMEOUT_MS = 180_000;
export const PROOFING_SUMMARY_TIMEOUT_MS = 120_000;

const album = (bookingId: string, albumId: string) => `/bookings/${bookingId}/albums/${albumId}`;

export function listAllAlbums(q: AlbumListQuery): Promise<{ items: AlbumSummary[]; total: number; has_more: boolean }> {
  return getJson("/albums", { search: q.search?.trim(), status: q.status, bookingId: q.bookingId, limit: q.limit, skip: q.skip });
}

export async function listBookingAlbums(bookingId: string): Promise<AlbumSummary[]> {
  return listIn<AlbumSummary>(await getJson(`/bookings/${bookingId}/albums`), "albums");
}

export function createAlbum(
  bookingId: string,
  setup: { sourceEventIds: string[]; albumSize: AlbumSize; maxPages: number },
): Promise<{ album_id: string; reused_existing: boolean }> {
  return send("POST", `/bookings/${bookingId}/albums`, setup);
}

/** The saved draft, or null when the album has none yet. */
export async function getAlbumDraft(bookingId: string, albumId: string): Promise<GeneratedAlbum | null> {
  try {
    return await getJson<GeneratedAlbum | null>(album(bookingId, albumId));
  } catch (e) {
    if (e instanceof ApiError && (e.status === 404 || /no album draft/i.test(e.message))) return null;
    throw e;
  }
}

export async function saveAlbumDraft(bookingId: string, albumId: string, draft: GeneratedAlbum): Promise<void> {
  await send("PUT", album(bookingId, albumId), draft);
}

export async function deleteAlbum(bookingId: string, albumId: string): Promise<void> {
  await send("DELETE", album(bookingId, albumId));
}

/** The album's photos of one file type; each carries the requested type when the service leaves it out. */
export async function listAlbumPhotos(bookingId: string, albumId: string, fileType = "selection"): Promise<PickerPhoto[]> {
  const body = await getJson(`${album(bookingId, albumId)}/photos`, { file_type: fileType === "selection" ? undefined : fileType });
  return listIn<PickerPhoto>(body, "photos").map((p) => ({ ...p, file_type: p.file_type || fileType }));
}

export interface DownloadUrls {
  urls: { storage_key: string; presigned_url: string }[];
  rejected_keys: string[];
}

/** The service signs at most this many keys per request. */
export const DOWNLOAD_URL_BATCH = 100;

/** Signed addresses of full-resolution photos; larger requests, and requests with ids, go in parallel batches of 100. */
export async function albumDownloadUrls(bookingId: string, albumId: string, storageKeys: string[], photoIds?: string[]): Promise<DownloadUrls> {
  const ask = (keys: string[], ids?: string[]) =>
    send<Partial<DownloadUrls>>("POST", `${album(bookingId, albumId)}/download-urls`, { storage_keys: keys, ...(ids ? { photo_ids: ids } : {}) });
  const batches: Promise<Partial<DownloadUrls>>[] = [];
  if (storageKeys.length <= DOWNLOAD_URL_BATCH && !photoIds) batches.push(ask(storageKeys));
  else {
    for (let i = 0; i < Math.max(storageKeys.length, photoIds?.length ?? 0); i += DOWNLOAD_URL_BATCH) {
      batches.push(ask(storageKeys.slice(i, i + DOWNLOAD_URL_BATCH), photoIds?.slice(i, i + DOWNLOAD_URL_BATCH)));
    }
  }
  const answers = await Promise.all(batches);
  return {
    urls: answers.flatMap((a) => a.urls ?? []),
    rejected_keys: [...new Set(answers.flatMap((a) => a.rejected_keys ?? []))],
  };
}

export function autoSelectPhotos(
  bookingId: string,
  albumId: string,
  q: { refresh?: boolean; max_pages?: number; photo_count?: number },
): Promise<AutoSelection> {
  return getJson(`${album(bookingId, albumId)}/auto-select`, {
    refresh: q.refresh ? "true" : undefined,
    max_pages: q.max_pages,
    photo_count: q.photo_count,
  });
}

export function analysisStatus(bookingId: string, albumId: string, q: { file_type?: string; selected_photo_ids?: string[] }): Promise<AnalysisStatus> {
  return getJson(`${album(bookingId, albumId)}/analysis-status`, { file_type: q.file_type, selected_photo_ids: q.selected_photo_ids });
}

export async function analyzePhotos(bookingId: string, albumId: string, req: { selected_photo_ids: string[]; reanalyze: boolean }): Promise<void> {
  await send("POST", `${album(bookingId, albumId)}/analyze`, req);
}

export async function cancelGeneration(bookingId: string, albumId: string, req: { selected_photo_ids: string[]; generate_job_id?: string }): Promise<void> {
  await send("POST", `${album(bookingId, albumId)}/cancel`, req);
}

/** Sent with keep-alive so that a closing editor window still delivers them. */
export async function recordEditorActions(bookingId: string, albumId: string, actions: EditorAction[]): Promise<void> {
  await send("POST", `${album(bookingId, albumId)}/editor-actions`, { actions }, { keepalive: true });
}

export async function recordOutcome(bookingId: string, albumId: string): Promise<void> {
  await send("POST", `${album(bookingId, albumId)}/outcome`, { trigger: "export" }, { keepalive: true });
}

export async function discardImprovement(bookingId: string, albumId: string): Promise<void> {
  await send("DELETE", `${album(bookingId, albumId)}/improvement`);
}

export function summarizeProofing(bookingId: string, albumId: string): Promise<ProofingSummary> {
  return sendLong(`${album(bookingId, albumId)}/proofing/summary`, undefined, PROOFING_SUMMARY_TIMEOUT_MS);
}

export function reviewAlbum(bookingId: string, albumId: string): Promise<AlbumReview> {
  return sendLong(`${album(bookingId, albumId)}/review`, undefined, REVIEW_TIMEOUT_MS);
}

export function getProofing(bookingId: string, albumId: string): Promise<Proofing> {
  return getJson(`${album(bookingId, albumId)}/proofing`);
}

export async function setCommentStatus(bookingId: string, albumId: string, commentId: string, status: ProofingComment["status"]): Promise<ProofingComment> {
  const body = await send("PATCH", `${album(bookingId, albumId)}/comments/${commentId}`, { status });
  return asRecord(body).comment as ProofingComment;
}

export function getAlbumMusic(bookingId: string, albumId: string): Promise<{ music: AlbumMusic | null }> {
  return getJson(`${album(bookingId, albumId)}/music`);
}

export function setAlbumMusic(bookingId: string, albumId: string, music: AlbumMusic): Promise<{ music: AlbumMusic | null }> {
  return send("PUT", `${album(bookingId, albumId)}/music`, music);
}

export function removeAlbumMusic(bookingId: string, albumId: string): Promise<{ music: AlbumMusic | null } | null> {
  return send("DELETE", `${album(bookingId, albumId)}/music`);
}

export async function listVersions(bookingId: string, albumId: string): Promise<AlbumVersion[]> {
  return listIn<AlbumVersion>(await getJson(`${album(bookingId, albumId)}/versions`), "versions");
}

export function saveVersion(
  bookingId: string,
  albumId: string,
  v: { album: AlbumRecord; reason: NonNullable<AlbumVersion["reason"]>; label?: string },
): Promise<{ version: AlbumVersion }> {
  return send("POST", `${album(bookingId, albumId)}/versions`, v);
}

export function getVersion(bookingId: string, albumId: string, versionId: string): Promise<{ version: AlbumVersion }> {
  return getJson(`${album(bookingId, albumId)}/versions/${versionId}`);
}

export function getPublishStatus(bookingId: string, albumId: string): Promise<PublishStatus> {
  return getJson(`${album(bookingId, albumId)}/publish`);
}

export function publishAlbum(bookingId: string, albumId: string): Promise<PublishStatus> {
  return send("POST", `${album(bookingId, albumId)}/publish`);
}

export function unpublishAlbum(bookingId: string, albumId: string): Promise<PublishStatus> {
  return send("DELETE", `${album(bookingId, albumId)}/publish`);
}

/** Starts a layout job on the service; poll it with `getGenerationJob`. */
export function startGeneration(bookingId: string, albumId: string, req: GenerationRequest): Promise<{ job_id: string; warnings?: string[] }> {
  return send("POST", `${album(bookingId, albumId)}/generate`, { ...req, async: true });
}

export function getGenerationJob(bookingId: string, albumId: string, jobId: string): Promise<GenerationJob> {
  return getJson(`${album(bookingId, albumId)}/generate/jobs/${jobId}`);
}

/** `refresh` only when the user asks for a new itinerary. */
export function buildItinerary(
  bookingId: string,
  albumId: string,
  req: { selected_photo_ids: string[]; refresh?: boolean },
): Promise<{ itinerary: Itinerary }> {
  const body = { selected_photo_ids: req.selected_photo_ids, ...(req.refresh ? { refresh: true } : {}) };
  return sendLong(`${album(bookingId, albumId)}/itinerary`, body);
}

export function saveItinerary(bookingId: string, albumId: string, items: ItineraryItem[]): Promise<{ itinerary: Itinerary }> {
  return send("PUT", `${album(bookingId, albumId)}/itinerary`, { items });
}

export function getAlbumStyle(bookingId: string): Promise<AlbumStyle> {
  return getJson(`/bookings/${bookingId}/album-style`);
}

export function getMoments(bookingId: string): Promise<{ moments: Moments | null }> {
  return getJson(`/bookings/${bookingId}/moments`);
}

/** Turns photobook picks on with a limit, or reopens submitted picks. */
export function setMoments(bookingId: string, change: { photo_limit: number } | { reopen: true }): Promise<{ moments: Moments | null }> {
  return send("PUT", `/bookings/${bookingId}/moments`, change);
}

export function clearMoments(bookingId: string): Promise<{ moments: Moments | null } | null> {
  return send("DELETE", `/bookings/${bookingId}/moments`);
}
