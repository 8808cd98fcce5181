// Gallery music and the download addresses of delivered files.
import { listIn } from "./answers";
import type { Gallery } from "./galleries";
import { enc, getJson, send } from "./request";

export interface MusicTrack {
  id: string;
  name: string;
  artistName: string;
  duration: number;
  audioUrl?: string;
}

/** A track already used in another of the studio's galleries. */
export interface EncoreTrack extends MusicTrack {
  source?: string;
  storageKey?: string;
}

export interface UploadSlot {
  storageKey: string;
  presignedUrl: string;
}

export interface AdoptTrack {
  trackId: string;
  trackName: string;
  music_start_seconds: number | null;
  music_end_seconds: number | null;
}

export interface DeliveryFileUrl {
  url: string;
  file_name: string;
}

export interface AlbumDownloadUrls {
  urls: { storage_key: string; presigned_url: string }[];
  rejected_keys?: string[];
}

export function searchMusic(galleryId: string, q: string, signal?: AbortSignal): Promise<{ tracks: MusicTrack[] }> {
  return getJson(`/selections/${galleryId}/music/search`, { q }, { signal });
}

export function previewMusic(galleryId: string, trackId: string): Promise<{ url: string }> {
  return getJson(`/selections/${galleryId}/music/preview/${enc(trackId)}`);
}

export function encoreMusic(galleryId: string): Promise<{ tracks: EncoreTrack[] }> {
  return getJson(`/selections/${galleryId}/music/encore`);
}

export function presignMusic(galleryId: string, file: { fileName: string; contentType: string; size: number }): Promise<UploadSlot> {
  return send<UploadSlot>("POST", `/selections/${galleryId}/music/presign`, file);
}

export function adoptMusic(galleryId: string, track: AdoptTrack): Promise<Gallery> {
  return send<Gallery>("POST", `/selections/${galleryId}/music/adopt`, track);
}

/** Files of an extra-deliverables invoice; answered bare or under `files`. */
export async function extraDeliverableDownloadUrls(bookingId: string, invoiceId: string): Promise<DeliveryFileUrl[]> {
  const body = await getJson(`/bookings/${bookingId}/extra-deliverable-invoices/${invoiceId}/download-urls`);
  return listIn<DeliveryFileUrl>(body, "files");
}

/** Up to 100 storage keys per call. */
export function albumDownloadUrls(bookingId: string, albumId: string, req: { storage_keys: string[]; photo_ids?: string[] }): Promise<AlbumDownloadUrls> {
  return send<AlbumDownloadUrls>("POST", `/bookings/${bookingId}/albums/${albumId}/download-urls`, req);
}
