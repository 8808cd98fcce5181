// Turning a failed answer's body into the message the user sees.
import { asRecord, isRecord, type Raw } from "../lib/json";

export interface RejectedFile {
  name: string;
  error: string;
}

export class ApiError extends Error {
  override readonly name = "ApiError";
  readonly status: number;
  readonly code?: string;
  readonly emailHint?: string;
  readonly rejectedFiles?: RejectedFile[];

  constructor(message: string, status: number, extra: { code?: string; emailHint?: string; rejectedFiles?: RejectedFile[] } = {}) {
    super(message);
    this.status = status;
    if (extra.code !== undefined) this.code = extra.code;
    if (extra.emailHint !== undefined) this.emailHint = extra.emailHint;
    if (extra.rejectedFiles !== undefined) this.rejectedFiles = extra.rejectedFiles;
  }
}

export const ALBUM_TIMEOUT_MESSAGE = "Server timed out while generating the album — analysis may still be running; try again in a minute";

function parseObject(text: string): Raw | null {
  try {
    const v: unknown = JSON.parse(text);
    return isRecord(v) ? v : null;
  } catch {
    return null;
  }
}

/** Text and numbers as text; anything else as empty. */
const textOf = (v: unknown): string => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");

const nonEmptyText = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

function rejectedFiles(v: unknown): RejectedFile[] | undefined {
  if (!Array.isArray(v)) return undefined;
  return v.map((e) => {
    const o = asRecord(e);
    return { name: textOf(o.name), error: textOf(o.error) };
  });
}

export function isAlbumPath(path: string): boolean {
  return path.includes("/album/") || path.includes("/albums/") || path.startsWith("/albums");
}

export function errorFromBody(status: number, text: string): ApiError {
  if (text === "") return new ApiError(`API error ${status}`, status);
  const body = parseObject(text);
  const message = body ? (nonEmptyText(body.error) ?? nonEmptyText(body.message)) : null;
  if (body && message !== null) {
    return new ApiError(message, status, {
      code: typeof body.code === "string" ? body.code : undefined,
      emailHint: typeof body.emailHint === "string" ? body.emailHint : undefined,
      rejectedFiles: rejectedFiles(body.rejected_files),
    });
  }
  return new ApiError(`API error ${status}: ${text.trim().slice(0, 280)}`, status);
}

const countOf = (v: unknown): number => (Array.isArray(v) ? v.length : 0);

function albumMessage(status: number, body: Raw | null): string | null {
  if (status === 502) {
    return "Album layout failed on the server — a fallback layout may have been used. Try generating again.";
  }
  if (!body) return null;
  const missing = countOf(body.missing_analysis);
  if (missing > 0) return `${missing} photo(s) still need analysis. Wait for analysis to finish or run Analyze again.`;
  const failed = countOf(body.failed_analysis);
  if (failed > 0) return `Analysis failed for ${failed} photo(s). Retry with reanalyze enabled.`;
  const invalid = countOf(body.missing_photo_ids);
  if (invalid > 0) return `${invalid} selected photo(s) are invalid or missing. Refresh the photo picker.`;
  if (body.code === "TOO_MANY_PHOTOS") {
    const max = typeof body.max === "number" ? body.max : 200;
    return typeof body.selected === "number"
      ? `Album generation supports up to ${max} photos — you selected ${body.selected}. Deselect some photos and try again.`
      : `Album generation supports up to ${max} photos. Deselect some photos and try again.`;
  }
  return nonEmptyText(body.message) ?? nonEmptyText(body.error);
}

/** The error for a non-2xx answer other than the album time-outs. */
export function errorForStatus(path: string, status: number, text: string): Error {
  if (isAlbumPath(path) && (status === 504 || status === 408)) return new Error(ALBUM_TIMEOUT_MESSAGE);
  const err = errorFromBody(status, text);
  if (!isAlbumPath(path)) return err;
  const album = albumMessage(status, parseObject(text));
  return album === null ? err : new ApiError(album, status, err);
}

/** Failure text of the requests that read their own errors: message, else error, else the raw text. */
export function failureText(status: number, text: string): string {
  const body = parseObject(text);
  return (body && (nonEmptyText(body.message) ?? nonEmptyText(body.error))) || (text !== "" ? text : `Request failed (${status})`);
}

/** The service's own words about a refusal, when it gave any; null for other failures. */
export function serviceMessage(e: unknown): string | null {
  if (!(e instanceof ApiError)) return null;
  return /^API error \d+/.test(e.message) ? null : e.message;
}
