// Galleries: the studio-wide list ("/selections") and the collections inside a booking ("/bookings/{id}/events").
import { apiRequestRaw, json } from "../api";
import { ApiError, failureText } from "../errors";
import { settings } from "../settings";
import { imageUrl } from "../images";
import { asRecord, isRecord } from "../../lib/json";
import { bool, field, id as readId, num, text } from "../normalize";
import { listIn, recordIn, withId } from "./answers";
import { enc, getJson, membershipPath, send } from "./request";

export interface GalleryListQuery {
  status?: string;
  q?: string;
  limit?: number;
  skip?: number;
}

export interface GalleryListEntry {
  id: string;
  name: string;
  total_photos?: number;
  selected_count?: number;
  /** "new", "pending", "ready", "edited" or "delivered". */
  status?: string;
  delivered_at?: string | null;
  selection_limit?: number;
  selection_locked?: boolean;
  selection_submitted_at?: string | null;
  updated_at?: string;
  /** Place among the booking's galleries. */
  sort_order?: number;
  album_cover?: GalleryCover;
  cover_storage_key?: string;
}

export interface GalleryGroup {
  booking: {
    id: string;
    name?: string;
    date?: string;
    booking_code?: string;
    client_name?: string;
    client_avatar_url?: string;
    is_shared?: boolean;
    owner_name?: string;
  };
  events: GalleryListEntry[];
}

/** A page of groups, or the plain list of groups that older services answer (filtered and paged by the caller). */
export type GalleryList = { items: GalleryGroup[]; total: number; has_more: boolean } | GalleryGroup[];

export interface GalleryFile {
  file_id: string;
  file_name: string;
  storage_key: string;
  proof_storage_key?: string;
  selected?: boolean;
  media_type?: "video" | "image";
  poster_storage_key?: string;
  stream_uid?: string;
  stream_status?: string;
  stream_mp4_url?: string;
  stream_mp4_ready?: boolean;
  duration_seconds?: number;
  cover_start_seconds?: number;
  captured_at?: string;
  renditions_version?: number;
  export_storage_key?: string;
}

/** One person's submitted picks, with a note per file where they left one. */
export interface PersonSelection {
  email?: string;
  selected_file_names?: string[];
  file_notes?: { file_name: string; note: string }[];
  submitted_at?: string;
}

export interface PersonLikes {
  email?: string;
  liked_file_names?: string[];
  /** The person's latest like. */
  liked_at?: string;
  /** Each like with its time, when the service sends them. */
  likes?: { file_name?: string; liked_at?: string }[];
}

/** One entry in `file_names` per download. */
export interface PersonDownloads {
  email?: string;
  file_names?: string[];
  /** Each download with its files and time, when the service sends them. */
  downloads?: { file_names?: string[]; created_at?: string }[];
}

export interface GalleryCover {
  storage_key?: string;
  stream_uid?: string;
  focal_x?: number;
  focal_y?: number;
  start_seconds?: number;
}

export interface GalleryDesign {
  /** null clears the theme: the gallery shows the first one. */
  color_theme?: string | null;
  custom_colors?: { background: string; text: string; accent: string };
  font?: "classic" | "elegant" | "editorial" | "modern";
  cover_template?: "classic" | "split" | "label" | "framed";
  /** null shows the booking's date. */
  cover_date?: string | null;
  spacing?: "compact" | "standard" | "spacious";
  roundness?: "flat" | "rounded" | "extra";
  thumbnail_size?: "regular" | "large";
  /** "upload" (with `music_storage_key`) or "link" (with `music_url`); null removes the gallery's music. */
  music_source?: "upload" | "link" | null;
  music_track_id?: string | null;
  music_storage_key?: string | null;
  music_url?: string | null;
  music_track_name?: string | null;
  /** Only when above 0. */
  music_start_seconds?: number | null;
  /** Only when before the track's end. */
  music_end_seconds?: number | null;
}

export interface Gallery extends GalleryDesign {
  _id: string;
  booking_id?: string;
  booking_name?: string;
  booking_code?: string;
  client_name?: string;
  client_avatar_url?: string;
  event_title?: string;
  /** As a list entry's `status`. */
  selection_status?: string;
  selection_submitted_at?: string | null;
  delivered_at?: string | null;
  selection_limit?: number;
  selection_locked?: boolean;
  total_photos?: number;
  selected_count?: number;
  skipped_count?: number;
  total_file_size?: number;
  total_files_delivered?: number;
  files?: GalleryFile[];
  edited_files?: GalleryFile[];
  extra_files?: GalleryFile[];
  selection_by_email?: PersonSelection[];
  liked_by_email?: PersonLikes[];
  download_activity?: PersonDownloads[];
  album_cover?: GalleryCover;
  cover_storage_key?: string;
  cover_focal_x?: number;
  cover_focal_y?: number;
  is_standalone?: boolean;
  intended_for_album?: boolean;
  /** Whether the booking's galleries are open to the client, when the service says. */
  published?: boolean;
}

/** One setting at a time. */
export type GallerySettingChange = { selection_limit: number } | { locked: boolean } | { intended_for_album: boolean };

export interface GalleryDefaults {
  selection_disclaimer: string | null;
  selection_disclaimer_enabled?: boolean;
}

/** A collection as listed inside its booking, with the payment lock fields. */
export interface Collection {
  id: string;
  title?: string;
  eventDate?: string;
  eventTime?: string;
  sortOrder?: number;
  status?: string;
  total_photos?: number;
  client_gallery_payment_locked?: boolean;
  client_gallery_payment_lock_eligible?: boolean;
  deliverables_payment_override?: boolean;
  outstanding_balance?: number;
}

export interface NewCollection {
  title: string;
  eventDate?: string;
  eventTime?: string;
}

export type CollectionChange = { title: string } | { deliverables_payment_override: boolean };

export interface StandaloneCollection {
  eventId: string;
  bookingId: string;
  eventTitle: string;
}

export interface BookingGallerySettings {
  requireDownloadPin: boolean;
  downloadPin?: string;
  download_pin_masked?: string;
}

/** How a client pays the studio by hand, as the booking's invoice prints it. */
export interface PaymentMeans {
  bank?: { bankName?: string; bankAccountNumber?: string; bankAccountName?: string };
  mobileMoney?: { label?: string; type?: string; number?: string; account?: string };
  instructions?: string;
  policy?: string;
}

/** The gallery site's public booking page: the booking (null on any failure) and the studio's payment means. */
export interface PublicBookingPage {
  booking: Record<string, unknown> | null;
  payment: PaymentMeans;
}

/** A group with its ids as text whether sent as `id` or `_id`, and the client's avatar as an address. */
function readGalleryGroup(raw: unknown): GalleryGroup {
  const o = asRecord(raw);
  const booking = withId<GalleryGroup["booking"]>(o.booking);
  const avatar = imageUrl(text(booking.client_avatar_url));
  return {
    booking: { ...booking, client_avatar_url: avatar ?? undefined },
    events: listIn(o, "events").map((e) => withId<GalleryListEntry>(e)),
  };
}

function readGalleryList(body: unknown): GalleryList {
  if (Array.isArray(body)) return body.map(readGalleryGroup);
  const o = asRecord(body);
  return { items: listIn(o, "items").map(readGalleryGroup), total: num(o.total) ?? 0, has_more: bool(field(o, "hasMore")) === true };
}

/** The groups of either answer form. */
export function galleryGroups(list: GalleryList): GalleryGroup[] {
  return Array.isArray(list) ? list : list.items;
}

export async function listGalleries(q: GalleryListQuery): Promise<GalleryList> {
  return readGalleryList(await getJson("/selections", { status: q.status, q: q.q, limit: q.limit, skip: q.skip }));
}

/** The same list in another studio while its workspace is active. */
export async function listMembershipGalleries(membershipId: string, q: Omit<GalleryListQuery, "status">): Promise<GalleryList> {
  return readGalleryList(await getJson(membershipPath(membershipId, "events"), { q: q.q, limit: q.limit, skip: q.skip }));
}

export function getGallery(id: string): Promise<Gallery> {
  return getJson<Gallery>(`/selections/${id}`);
}

export function updateGallerySetting(id: string, change: GallerySettingChange): Promise<Partial<Gallery>> {
  return send<Partial<Gallery>>("PATCH", `/selections/${id}/settings`, change);
}

export function updateGalleryDesign(id: string, design: GalleryDesign): Promise<Gallery | null> {
  return send<Gallery | null>("PATCH", `/selections/${id}/design`, design);
}

export async function moveGallery(id: string, bookingId: string): Promise<void> {
  await send("PATCH", `/selections/${id}/booking`, { booking_id: bookingId });
}

export async function setGalleryCover(id: string, cover: GalleryCover): Promise<void> {
  await send("PATCH", `/selections/${id}/cover`, cover);
}

/** The whole order, by file name. */
export async function reorderGalleryFiles(id: string, fileNames: string[]): Promise<void> {
  await send("PATCH", `/selections/${id}/files/order`, { file_names: fileNames });
}

export function getGalleryDefaults(): Promise<GalleryDefaults> {
  return getJson<GalleryDefaults>("/selections/gallery-defaults");
}

export function updateGalleryDefaults(change: Partial<GalleryDefaults>): Promise<GalleryDefaults> {
  return send<GalleryDefaults>("PATCH", "/selections/gallery-defaults", change);
}

/** The booking's collections, each with its id whether sent as `_id` or `id`. */
export async function listCollections(bookingId: string): Promise<Collection[]> {
  const body = await getJson<unknown>(`/bookings/${bookingId}/events`);
  return listIn(body, "events").map((c) => withId<Collection>(c));
}

export async function createCollection(bookingId: string, c: NewCollection): Promise<Collection> {
  return withId<Collection>(recordIn(await send("POST", `/bookings/${bookingId}/events`, c), "event"));
}

/** The answer carries the collection's lock fields as they now stand. */
export async function updateCollection(bookingId: string, galleryId: string, change: CollectionChange): Promise<Partial<Collection>> {
  return asRecord(await send("PATCH", `/bookings/${bookingId}/events/${galleryId}`, change));
}

export async function deleteCollection(bookingId: string, galleryId: string): Promise<void> {
  await send("DELETE", `/bookings/${bookingId}/events/${galleryId}`);
}

export async function deleteCollectionFile(bookingId: string, galleryId: string, fileId: string): Promise<void> {
  await send("DELETE", `/bookings/${bookingId}/events/${galleryId}/files/${fileId}`);
}

/** A gallery with a hidden booking of its own; `clientId` only when a client is chosen. */
export async function createStandaloneCollection(c: { title: string; clientId?: string }): Promise<StandaloneCollection> {
  const o = asRecord(await send("POST", "/bookings/standalone-collection", c));
  return {
    eventId: readId(field(o, "eventId")) ?? "",
    bookingId: readId(field(o, "bookingId")) ?? "",
    eventTitle: text(field(o, "eventTitle")) ?? c.title,
  };
}

export function getBookingGallerySettings(bookingId: string): Promise<BookingGallerySettings> {
  return getJson<BookingGallerySettings>(`/bookings/${bookingId}/gallery-settings`);
}

export function updateBookingGallerySettings(bookingId: string, change: { requireDownloadPin: boolean }): Promise<BookingGallerySettings> {
  return send<BookingGallerySettings>("PATCH", `/bookings/${bookingId}/gallery-settings`, change);
}

/**
 * Publishing reads its own errors: a 400 shows the service's message, else its error, else the
 * raw text; any other failure "API error {status}: {text}".
 */
export async function publishBooking(bookingId: string): Promise<unknown> {
  const { res, text } = await apiRequestRaw(`/bookings/${bookingId}/publish`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
  });
  if (res.status === 400) throw new ApiError(failureText(res.status, text), 400);
  if (!res.ok) throw new ApiError(`API error ${res.status}: ${text}`, res.status);
  return json<unknown>(res);
}

export async function unpublishBooking(bookingId: string): Promise<void> {
  await send("POST", `/bookings/${bookingId}/unpublish`);
}

/** A filled-in text value; blanks read as absent. */
const filled = (v: unknown): string | undefined => text(v)?.trim() || undefined;

/** An object of the named text fields, or absent when none is filled in. */
function filledFields<K extends string>(raw: unknown, keys: readonly K[]): Partial<Record<K, string>> | undefined {
  const out: Partial<Record<K, string>> = {};
  for (const k of keys) {
    const v = filled(field(raw, k));
    if (v) out[k] = v;
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

/** The payment means in a public booking answer. */
function readPaymentMeans(booking: unknown): PaymentMeans {
  const manual = field(booking, "manualPayment");
  return {
    bank: filledFields(field(manual, "bank"), ["bankName", "bankAccountNumber", "bankAccountName"] as const),
    mobileMoney: filledFields(field(manual, "mobileMoney"), ["label", "type", "number", "account"] as const),
    instructions: filled(field(booking, "paymentInstructions")),
    policy: filled(field(booking, "operationPolicy")),
  };
}

/**
 * The gallery site's public page of a booking, as JSON; no token, and on the gallery site, not the
 * service. Never throws: any failure gives a null booking and no payment means.
 */
export async function getPublicBookingPage(bookingCode: string): Promise<PublicBookingPage> {
  try {
    const res = await fetch(`${settings().gallerySiteUrl}/b/${enc(bookingCode)}`, {
      cache: "no-store",
      headers: { Accept: "application/json" },
    });
    if (!res.ok) return { booking: null, payment: {} };
    const booking = field(await res.json(), "booking");
    return isRecord(booking) ? { booking, payment: readPaymentMeans(booking) } : { booking: null, payment: {} };
  } catch {
    return { booking: null, payment: {} };
  }
}
