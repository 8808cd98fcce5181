// Typed calls of the host's download jobs.
import { invoke, listen, type Unlisten } from "./bridge";
import { asRecord } from "../lib/json";

/** What a download job did: files saved, names that failed, and whether it was cancelled. */
export interface DownloadOutcome {
  saved: number;
  failed: readonly string[];
  cancelled: boolean;
}

export interface DownloadItem {
  url: string;
  file_name: string;
}

export async function downloadFiles(jobId: string, destDir: string, items: readonly DownloadItem[]): Promise<DownloadOutcome> {
  const r = asRecord(await invoke("download_files", { jobId, destDir, items: items.map((i) => ({ url: i.url, file_name: i.file_name })) }));
  return {
    saved: typeof r.saved === "number" ? r.saved : 0,
    failed: Array.isArray(r.failed) ? r.failed.filter((f): f is string => typeof f === "string") : [],
    cancelled: r.cancelled === true,
  };
}

export async function cancelDownload(jobId: string): Promise<void> {
  await invoke("cancel_download", { jobId });
}

export function onDownloadProgress(handler: (p: { jobId: string; completed: number; total: number }) => void): Unlisten {
  return listen("download-progress", (payload) => {
    const p = asRecord(payload);
    if (typeof p.job_id !== "string") return;
    handler({ jobId: p.job_id, completed: Number(p.completed) || 0, total: Number(p.total) || 0 });
  });
}
