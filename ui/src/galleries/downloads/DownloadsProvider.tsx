// The window's download host: one job at a time, a small progress panel with "Cancel", and
// the result as a toast. Screens start downloads through `useDownloads().startDownload`.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useToast } from "../../lib/toast";
import { openFolderDialog } from "../../host/files";
import { progressText, refusalText, resultText, WAIT_FOR_CURRENT } from "./downloadText";
import { cancelDownload, downloadFiles, onDownloadProgress, type DownloadItem } from "../../host/downloads";
import "./downloads.css";

export interface Downloads {
  /** Asks for a folder and saves `items` into it; `skippedVideos` counts files left out because they are not ready. */
  startDownload: (items: readonly DownloadItem[], skippedVideos?: number) => Promise<void>;
  isDownloading: boolean;
}

const DownloadsContext = createContext<Downloads | null>(null);

export function useDownloads(): Downloads {
  const d = useContext(DownloadsContext);
  if (!d) throw new Error("useDownloads needs a DownloadsProvider");
  return d;
}

interface Job {
  id: string;
  completed: number;
  total: number;
}

export function DownloadsProvider({ children }: { children: ReactNode }) {
  const toast = useToast();
  const [job, setJob] = useState<Job | null>(null);
  // Set from the first moment of a start (before the folder dialog), so a second start never opens one.
  const busy = useRef(false);
  const jobId = useRef<string | null>(null);

  useEffect(
    () =>
      onDownloadProgress((p) => {
        if (p.jobId !== jobId.current) return;
        setJob((j) => (j && j.id === p.jobId ? { ...j, completed: p.completed, total: p.total } : j));
      }),
    [],
  );

  const startDownload = useCallback(
    async (items: readonly DownloadItem[], skippedVideos = 0) => {
      if (busy.current) return toast(WAIT_FOR_CURRENT, "error");
      const refusal = refusalText(items.length, skippedVideos);
      if (refusal) return toast(refusal, "error");
      busy.current = true;
      try {
        let folder: string | null;
        try {
          folder = await openFolderDialog();
        } catch {
          return;
        }
        if (!folder) return;
        const id = crypto.randomUUID();
        jobId.current = id;
        setJob({ id, completed: 0, total: items.length });
        try {
          const outcome = await downloadFiles(id, folder, items);
          const r = resultText(outcome, items.length, skippedVideos);
          toast(r.text, r.error ? "error" : "success");
        } catch (e) {
          toast(e instanceof Error ? e.message : String(e), "error");
        }
      } finally {
        busy.current = false;
        jobId.current = null;
        setJob(null);
      }
    },
    [toast],
  );

  const value = useMemo<Downloads>(() => ({ startDownload, isDownloading: job !== null }), [startDownload, job]);
  return (
    <DownloadsContext.Provider value={value}>
      {children}
      {job && <DownloadPanel job={job} />}
    </DownloadsContext.Provider>
  );
}

function DownloadPanel({ job }: { job: Job }) {
  const [cancelling, setCancelling] = useState(false);
  const share = job.total > 0 ? Math.min(1, job.completed / job.total) : 0;
  return (
    <div className="download-panel" role="status" aria-label="Download progress">
      <span data-testid="download-progress">{progressText(job.completed, job.total)}</span>
      <div className="progress" role="progressbar" aria-valuemin={0} aria-valuemax={job.total} aria-valuenow={job.completed}>
        <div style={{ width: `${Math.round(share * 100)}%` }} />
      </div>
      <button
        type="button"
        className="btn ghost small"
        disabled={cancelling}
        onClick={() => {
          setCancelling(true);
          void cancelDownload(job.id).catch(() => setCancelling(false));
        }}
      >
        Cancel
      </button>
    </div>
  );
}
