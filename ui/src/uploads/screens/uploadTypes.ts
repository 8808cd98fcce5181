// Which upload types a pick may take into a gallery, what the type dialog says about them, and
// the permission rule a start must pass on a booking shared with the user.
import { fileKind } from "../../lib/fileKinds";
import { s } from "../../lib/plural";
import type { PickedFile, UploadType } from "../types";

export const UPLOAD_TYPES: Record<UploadType, { label: string; line: string }> = {
  selection: { label: "Review", line: "Proofs the client picks from. Optional." },
  edited: { label: "Delivery", line: "Finished files the client downloads." },
  extra: { label: "Extra deliverables", line: "Raw files on their own invoice. The client pays, or unlocks them free." },
};

/** The user's rights on the booking: all of them on an own booking. */
export interface UploadAccess {
  own: boolean;
  canUploadSelection: boolean;
  canUploadEdited: boolean;
}

export interface GalleryState {
  status: string | undefined;
  /** The client has submitted picks. */
  picked: boolean;
}

export interface TypeChoice {
  types: UploadType[];
  preselected: UploadType | null;
  /** "{n} file{s}." and what the offered types are for. */
  heading: string;
  note?: string;
  /** Under the Review card when the pick holds videos. */
  reviewHint?: string;
}

const OPEN_FOR_PICKING = new Set(["new", "pending", "ready", "edited"]);

const hasVideos = (files: readonly PickedFile[]) => files.some((f) => fileKind(f.name) === "video");

/** Null when no dialog opens: a shared booking where the user may upload neither proofs nor finals. */
export function typeChoice(access: UploadAccess, gallery: GalleryState, files: readonly PickedFile[]): TypeChoice | null {
  const open = OPEN_FOR_PICKING.has(gallery.status ?? "new");
  const proofs = (access.own || access.canUploadSelection) && open;
  const finals = access.own || access.canUploadEdited;
  if (!access.own && !proofs && !finals) return null;
  const types: UploadType[] = [
    ...(proofs ? (["selection"] as const) : []),
    ...(finals ? (["edited"] as const) : []),
    ...(access.own ? (["extra"] as const) : []),
  ];
  const n = files.length;
  const count = `${n} file${s(n)}.`;
  let heading: string;
  let note: string | undefined;
  if (proofs && finals) {
    heading = `${count} Proofs to choose from, or finals to download.`;
    note = "They stay in this gallery. Proofs now, finals when you deliver.";
  } else if (finals) heading = `${count} Finished files the client downloads.`;
  else if (proofs) heading = `${count} Proofs the client chooses from.`;
  else heading = `${count} Choose the invoice they belong to.`;
  const preselected = gallery.picked && finals ? "edited" : proofs ? "selection" : types.length === 1 ? (types[0] ?? null) : null;
  return {
    types,
    preselected,
    heading,
    note,
    reviewHint: proofs && hasVideos(files) ? "Photos the client chooses from. Videos in this batch go out as finals." : undefined,
  };
}

/** Why a start is refused on this booking, or null when it may go. */
export function uploadRefusal(access: UploadAccess, type: UploadType, files: readonly PickedFile[]): string | null {
  if (access.own) return null;
  const allowed = type === "selection" ? access.canUploadSelection : type === "edited" ? access.canUploadEdited : false;
  if (!allowed) return "You don't have permission to upload here";
  if (hasVideos(files) && !access.canUploadEdited) return "You don't have permission to upload videos on this booking.";
  return null;
}

/** "Upload {n} file{s} totalling {size}?" with the size in 1024 steps and one decimal. */
export function sizeText(bytes: number): string {
  if (bytes <= 0) return "0 B";
  const units = ["B", "KB", "MB", "GB", "TB"];
  let v = bytes;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024;
    i += 1;
  }
  return `${v.toFixed(1)} ${units[i]}`;
}
