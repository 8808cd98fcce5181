// The upload destination chosen in the form: client, booking, gallery and type, stored under
// "upload_selection_state", kept consistent with the lists as they load.
import type { UploadDestination } from "../session";
import type { UploadType } from "../types";

export interface SelectionState {
  selectedClient: string | null;
  manualClientName: string;
  manualEventName: string;
  selectedBooking: string | null;
  selectedEventId: string | null;
  uploadType: UploadType;
}

export const EMPTY_SELECTION: SelectionState = {
  selectedClient: null,
  manualClientName: "",
  manualEventName: "",
  selectedBooking: null,
  selectedEventId: null,
  uploadType: "selection",
};

export interface ClientOption {
  id: string;
  name: string;
}

export interface BookingOption {
  id: string;
  name: string;
  clientId?: string;
  clientName?: string;
  /** Present on a booking shared with the user. */
  shared?: { canUploadSelection: boolean; canUploadEdited: boolean };
}

export interface GalleryOption {
  id: string;
  name: string;
}

/** What has loaded so far; a list that has not loaded yet decides nothing. */
export interface FormLists {
  clients?: readonly ClientOption[];
  /** The bookings of the chosen client. */
  bookings?: readonly BookingOption[];
  /** The galleries of the chosen booking. */
  galleries?: readonly GalleryOption[];
}

const UPLOAD_TYPES: readonly UploadType[] = ["selection", "edited", "extra"];
const same = (a: string | undefined, b: string | undefined) => (a ?? "").trim().toLowerCase() === (b ?? "").trim().toLowerCase();

/** A stored state read back; anything unreadable gives the empty choice. */
export function readSelection(raw: unknown): SelectionState {
  if (typeof raw !== "object" || raw === null) return EMPTY_SELECTION;
  const r = raw as Record<string, unknown>;
  const id = (v: unknown) => (typeof v === "string" && v !== "" ? v : null);
  const txt = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    selectedClient: id(r.selectedClient),
    manualClientName: txt(r.manualClientName),
    manualEventName: txt(r.manualEventName),
    selectedBooking: id(r.selectedBooking),
    selectedEventId: id(r.selectedEventId),
    uploadType: UPLOAD_TYPES.find((t) => t === r.uploadType) ?? "selection",
  };
}

function belongs(b: BookingOption, client: ClientOption | undefined, typedName: string): boolean {
  if (client) return b.clientId === client.id || (b.clientName !== undefined && same(b.clientName, client.name));
  if (typedName.trim()) return same(b.clientName, typedName);
  return true;
}

/** Applies the consistency rules to a state against whatever lists have loaded. */
export function reconcile(state: SelectionState, lists: FormLists): SelectionState {
  let next = { ...state };
  const { clients, bookings, galleries } = lists;
  if (clients) {
    const typed = next.manualClientName.trim() ? clients.find((c) => same(c.name, next.manualClientName)) : undefined;
    if (typed) next = { ...next, selectedClient: typed.id, manualClientName: "" };
    if (next.selectedClient && !clients.some((c) => c.id === next.selectedClient)) {
      next = { ...next, selectedClient: null, selectedBooking: null, selectedEventId: null };
    }
  }
  const client = clients?.find((c) => c.id === next.selectedClient);
  if (bookings && next.selectedBooking) {
    const booking = bookings.find((b) => b.id === next.selectedBooking);
    if (!booking || !belongs(booking, client, next.manualClientName)) next = { ...next, selectedBooking: null, selectedEventId: null };
  }
  if (!next.selectedBooking) return { ...next, selectedEventId: null };
  if (galleries) {
    if (next.selectedEventId && !galleries.some((g) => g.id === next.selectedEventId)) next = { ...next, selectedEventId: null };
    const only = galleries.length === 1 ? galleries[0] : undefined;
    if (only && !next.selectedEventId) next = { ...next, selectedEventId: only.id };
  }
  const shared = bookings?.find((b) => b.id === next.selectedBooking)?.shared;
  if (shared?.canUploadEdited && !shared.canUploadSelection) next = { ...next, uploadType: "edited" };
  else if (shared?.canUploadSelection && !shared.canUploadEdited) next = { ...next, uploadType: "selection" };
  return next;
}

/** The destination an upload from the form takes, or the reason it cannot start. */
export function formDestination(state: SelectionState, lists: FormLists): UploadDestination | { error: string } {
  const client = lists.clients?.find((c) => c.id === state.selectedClient);
  const booking = lists.bookings?.find((b) => b.id === state.selectedBooking);
  const gallery = lists.galleries?.find((g) => g.id === state.selectedEventId);
  const eventName = gallery?.name ?? state.manualEventName.trim();
  if (booking && !state.selectedEventId && !eventName) return { error: "Please select a gallery before uploading" };
  return {
    ...(client ? { clientId: client.id, clientName: client.name } : state.manualClientName.trim() ? { clientName: state.manualClientName.trim() } : {}),
    ...(booking ? { bookingId: booking.id, bookingName: booking.name } : {}),
    ...(state.selectedEventId ? { eventId: state.selectedEventId } : {}),
    ...(eventName ? { eventName } : {}),
    uploadType: state.uploadType,
  };
}
