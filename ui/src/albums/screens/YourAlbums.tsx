// "Your albums": the albums generated or started on this computer, newest first, to reopen or forget.
import { useEffect, useState } from "react";
import { Confirm } from "../../components/Dialog";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { events } from "../../host";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { imageUrl } from "../../service/images";
import { useToast } from "../../lib/toast";
import { deleteHistoryEntry, HISTORY_CHANGED, listHistory, openHistoryEntry } from "../history";
import type { AlbumHistoryIndexEntry } from "../session/types";
import { relativeTime } from "./relativeTime";

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

function HistoryRow({ entry, onOpen, onDelete }: { entry: AlbumHistoryIndexEntry; onOpen: () => void; onDelete: () => void }) {
  const generating = entry.status === "generating";
  const cover = entry.coverStorageKey ? imageUrl(entry.coverStorageKey) : null;
  return (
    <li className="album-history-row" data-testid="album-history-entry">
      <span className="album-cover">{cover && <img src={cover} alt="" />}</span>
      <span className="album-card-text">
        <strong>{entry.albumTitle}</strong>
        {entry.clientName && entry.clientName !== entry.albumTitle && <span>{entry.clientName}</span>}
        <span className="muted">
          {generating
            ? entry.generationMessage || "Generating…"
            : `${plural(entry.photoCount, "photo")} · ${plural(entry.spreadCount, "spread")} · ${entry.albumSizeLabel}`}
          {` · ${relativeTime(new Date(entry.savedAt))}`}
        </span>
      </span>
      <span className={`badge ${generating ? "warning" : "success"}`}>{generating ? "Generating" : "Ready"}</span>
      <button type="button" className="btn" disabled={generating} onClick={onOpen}>
        Open
      </button>
      <button type="button" className="btn ghost" aria-label={`Delete ${entry.albumTitle}`} onClick={onDelete}>
        Delete
      </button>
    </li>
  );
}

export function YourAlbums() {
  const history = useServiceData(cacheKeys.albumHistory, () => listHistory());
  const mutate = useMutation();
  const toast = useToast();
  const [deleting, setDeleting] = useState<AlbumHistoryIndexEntry | null>(null);
  const { reload } = history;
  // Other windows and background saves change the history; each change is announced.
  useEffect(() => events.listen(HISTORY_CHANGED, reload), [reload]);

  const open = async (entry: AlbumHistoryIndexEntry) => {
    try {
      if (!(await openHistoryEntry(entry.id))) toast("Could not open album", "error");
    } catch (e) {
      console.warn("Opening album from history failed:", e);
      toast("Failed to open album", "error");
    }
  };
  const remove = async (entry: AlbumHistoryIndexEntry) => {
    await mutate<AlbumHistoryIndexEntry[], void>({
      key: cacheKeys.albumHistory,
      optimistic: (list) => (list ?? []).filter((e) => e.id !== entry.id),
      send: () => deleteHistoryEntry(entry.id),
      invalidate: () => dataCache.invalidate(cacheKeys.albumHistory),
      failure: "Couldn't delete this album",
    });
  };

  const entries = history.data ?? [];
  return (
    <section className="album-history" data-testid="your-albums">
      <h2>Your albums</h2>
      {history.loading ? (
        <LoadingState />
      ) : history.error && !history.data ? (
        <ErrorState error={history.error} onRetry={reload} />
      ) : entries.length === 0 ? (
        <EmptyState title="No albums on this computer yet.">Albums you generate or start appear here.</EmptyState>
      ) : (
        <ul className="album-history-list">
          {entries.map((e) => (
            <HistoryRow key={e.id} entry={e} onOpen={() => void open(e)} onDelete={() => setDeleting(e)} />
          ))}
        </ul>
      )}
      <Confirm
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete this album from Your albums?"
        message="It is removed from this computer. The photobook on the service stays."
        confirmLabel="Delete"
        danger
        onConfirm={() => {
          if (deleting) void remove(deleting);
        }}
      />
    </section>
  );
}
