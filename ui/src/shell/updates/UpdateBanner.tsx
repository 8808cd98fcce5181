import { useAppUpdater, formatSize } from "./AppUpdaterProvider";

export function UpdateBanner() {
  const u = useAppUpdater();
  if (u.status === "available" && !u.offerHidden) {
    return (
      <div className="update-card" role="dialog" aria-label="Update available">
        <strong>Update available — {u.version}</strong>
        <p>A new version of Pelgo is ready to install.</p>
        <div className="row">
          <button className="btn primary" onClick={() => void u.install()}>
            Update now
          </button>
          <button className="btn ghost" onClick={u.later}>
            Later
          </button>
        </div>
      </div>
    );
  }
  if (u.status === "downloading") {
    const pct = u.totalBytes ? Math.min(100, Math.round((u.downloadedBytes / u.totalBytes) * 100)) : null;
    return (
      <div className="update-card" role="status">
        <strong>Downloading update…</strong>
        <div className="progress">
          <div style={{ width: `${pct ?? 0}%` }} />
        </div>
        <p className="muted">
          {pct !== null ? `${pct}% · ` : ""}
          {formatSize(u.downloadedBytes)}
          {u.totalBytes ? ` of ${formatSize(u.totalBytes)}` : ""}
        </p>
      </div>
    );
  }
  if (u.status === "ready" && !u.offerHidden) {
    return (
      <div className="update-card" role="dialog" aria-label="Update ready">
        <strong>Update ready</strong>
        <p>Pelgo {u.version} has been downloaded. Restart to finish installing.</p>
        <div className="row">
          <button className="btn primary" onClick={() => void u.restart()}>
            Restart now
          </button>
          <button className="btn ghost" onClick={u.later}>
            Later
          </button>
        </div>
      </div>
    );
  }
  if (u.status === "error") {
    return (
      <div className="update-card error" role="alert">
        <strong>Update failed</strong>
        <p>{u.error ?? "Update download failed."}</p>
      </div>
    );
  }
  return null;
}

export function WhatsNew() {
  const u = useAppUpdater();
  if (!u.releaseNotes) return null;
  return (
    <div className="modal-backdrop" onClick={u.dismissNotes}>
      <div className="modal" role="dialog" aria-label="What's new" onClick={(e) => e.stopPropagation()}>
        <div className="modal-head">
          <div>
            <div className="eyebrow">What's new</div>
            <h2>Pelgo {u.releaseNotes.version}</h2>
          </div>
          <button className="icon-btn" aria-label="Close" onClick={u.dismissNotes}>
            ×
          </button>
        </div>
        <div className="notes">{u.releaseNotes.notes}</div>
        <div className="row end">
          <button className="btn primary" onClick={u.dismissNotes}>
            Got it
          </button>
        </div>
      </div>
    </div>
  );
}
