// "Album history": the versions the service keeps, saving one now and restoring one.
import { useState } from "react";
import { LoadingState } from "../../components/states";
import { cacheKeys, dataCache } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { getVersion, listVersions, saveVersion, type AlbumRecord, type AlbumVersion } from "../../service/endpoints/albums";
import { versionName } from "./versionName";

interface Props {
  bookingId: string;
  albumId: string;
  /** The album as shown now. */
  album: AlbumRecord;
  /** Shows and saves a version's record; false when it could not be saved. */
  onRestore: (album: AlbumRecord, name: string) => Promise<boolean>;
  onClose: () => void;
  /** A restore is running: the window holds other work back. */
  onBusy: (busy: boolean) => void;
}

export function VersionsPanel({ bookingId, albumId, album, onRestore, onClose, onBusy }: Props) {
  const key = cacheKeys.albumVersions(albumId);
  const versions = useServiceData(key, () => listVersions(bookingId, albumId));
  const mutate = useMutation();
  const [busy, setBusy] = useState(false);
  const invalidate = () => dataCache.invalidate(key);

  const saveNow = async () => {
    setBusy(true);
    await mutate({ send: () => saveVersion(bookingId, albumId, { album, reason: "manual" }), invalidate, failure: "Couldn't save a version" });
    setBusy(false);
  };

  const restore = async (v: AlbumVersion) => {
    setBusy(true);
    onBusy(true);
    await mutate({
      send: async () => {
        await saveVersion(bookingId, albumId, { album, reason: "before_restore" });
        const { version } = await getVersion(bookingId, albumId, v.version_id);
        if (!version.album) throw new Error("The version holds no album");
        if (!(await onRestore(version.album, versionName(v)))) throw new Error("The restored album was not saved");
      },
      invalidate,
      failure: "Couldn't restore that version",
    });
    setBusy(false);
    onBusy(false);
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
