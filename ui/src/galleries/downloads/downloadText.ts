// The texts of the download host: refusals before a job starts and the result of a job.
import type { DownloadOutcome } from "../../host/downloads";
import { s } from "../../lib/plural";

export const WAIT_FOR_CURRENT = "Wait for the current download to finish";
export const VIDEOS_PROCESSING = "Videos are still processing — try again shortly";
export const NOTHING_TO_DOWNLOAD = "Nothing to download";

/** Why a download cannot start with these items, or null when it can. */
export function refusalText(itemCount: number, skippedVideos: number): string | null {
  if (itemCount > 0) return null;
  return skippedVideos > 0 ? VIDEOS_PROCESSING : NOTHING_TO_DOWNLOAD;
}

/** The message after a job of `total` items, and whether it reads as an error. */
export function resultText(o: DownloadOutcome, total: number, skippedVideos = 0): { text: string; error: boolean } {
  let text: string;
  if (o.cancelled) text = `Stopped after ${o.saved} file${s(o.saved)}`;
  else if (o.failed.length > 0) text = `Saved ${o.saved} of ${total} — ${o.failed.length} failed`;
  else text = `Saved ${total} file${s(total)}`;
  if (skippedVideos > 0) text += `. ${skippedVideos} video${s(skippedVideos)} still processing, skipped`;
  return { text, error: o.saved === 0 && !o.cancelled };
}

export const progressText = (completed: number, total: number) => `Downloading ${completed} of ${total}`;
