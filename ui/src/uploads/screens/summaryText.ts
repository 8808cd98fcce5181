// The texts of a finished upload's summary.
import { s } from "../../lib/plural";
import type { UploadType } from "../types";

/** Every word with a capital first letter. */
export const capitalised = (name: string) => name.replace(/(^|\s)(\S)/g, (_m, gap: string, c: string) => gap + c.toUpperCase());

export const firstName = (name: string | undefined) => name?.trim().split(/\s+/)[0] || "your client";

export const photoCount = (n: number) => `${n} photo${s(n)}`;

/** Left out when the upload held no videos. */
export const videoCount = (n: number) => (n > 0 ? `${n} video${s(n)}` : undefined);

export function sendLabel(type: UploadType, clientName: string | undefined): string {
  return type === "edited" ? `Send to ${firstName(clientName)} to download` : `Send to ${firstName(clientName)} for selection`;
}
