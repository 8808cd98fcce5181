// "Album history": the versions the service keeps, saving one now and restoring one.
import { useState } from "react";
import { LoadingState } from "../../components/states";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getVersion, listVersions, saveVersion, type AlbumRecord, type AlbumVersion, type GeneratedAlbum } from "../../service/endpoints/albums";
import { saveDraft } from "./useAlbumDocument";
import { versionName } from "./versionName";

interface Props {
  bookingId: string;
  albumId: string;
  current: GeneratedAlbum;
  /** The restored record, already saved as the album's draft. */
  onRestored: (album: AlbumRecord, name: string) => void;
  onClose: () => void;
  /** A restore is running: the window holds other work back. */
  onBusy: (busy: boolean) => void;
}

export function VersionsPanel({ bookingId, albumId, current, onRestored, onClose, onBusy }: Props) {
  const key = cacheKeys.albumVersions(albumId);
  const versions = useServiceData(key, () => listVersions(bookingId, albumId));
  const mutate = useMutation();
  const [busy, setBusy] = useState(false);
  const invalidate = () => dataCache.invalidate(key);

  const saveNow = async () => {
    setBusy(true);
    await mutate({ send: () => saveVersion(bookingId, albumId, { album: current.album, reason: "manual" }), invalidate, failure: "Couldn't save a version" });
    setBusy(false);
  };

  const restore = async (v: AlbumVersion) => {
    setBusy(true);
    onBusy(true);
    const r = await mutate({
      send: async () => {
        await saveVersion(bookingId, albumId, { album: current.album, reason: "before_restore" });
        const { version } = await getVersion(bookingId, albumId, v.version_id);
        if (!version.album) throw new Error("Couldn't restore that version");
        // The restored album keeps the current title.
        const album = { ...version.album, title: current.album.title };
        await saveDraft({ bookingId, albumId }, { album, photos: current.photos });
        return album;
      },
      invalidate,
      failure: "Couldn't restore that version",
    });
    setBusy(false);
    onBusy(false);
    if (r.ok) onRestored(r.value, versionName(v));
  };

  const list = versions.data;
  return (
    <aside className="album-panel" aria-label="Album history">
      <header>
        <h2>Album history</h2>
        <button type="button" className="btn ghost small" onClick={onClose} aria-label="Close album history">
          ✕
        </button>
      </header>
      <p className="muted">Saved before every regenerate. Restoring keeps a copy of what you have now.</p>
      <button type="button" className="btn secondary small" disabled={busy} onClick={() => void saveNow()}>
        Save this version
      </button>
      {versions.loading && <LoadingState />}
      {!list && versions.error && <p className="error-text">Couldn't load the history. Try again in a moment.</p>}
      {list?.length === 0 && (
        <div className="empty" data-state="empty">
          <strong>No saved versions yet</strong>
          <span>One is saved automatically the next time you regenerate. You can also save one now.</span>
        </div>
      )}
      {list && list.length > 0 && (
        <ul className="version-list">
          {list.map((v) => (
            <li key={v.version_id}>
              <span>{versionName(v)}</span>
              <button type="button" className="btn ghost small" disabled={busy} onClick={() => void restore(v)}>
                Restore
              </button>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
}
