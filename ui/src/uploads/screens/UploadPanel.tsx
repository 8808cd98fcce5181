// The upload in progress: overall percentage, destination, file counts with the smoothed speed,
// the failed files with their retries, and the files sending, waiting and just finished.
import { VirtualList } from "../../components/Virtual";
import type { UploadManagerApi } from "../useUploadManager";
import type { QueueEntry } from "../types";
import { countsText, destinationName, entryError, failedTitle, isNotice, panelRows, type PanelRow } from "./panelRows";
import { sizeText, UPLOAD_TYPES } from "./uploadTypes";

const ROW_HEIGHT = 44;

export function UploadPanel({ upload, onHide }: { upload: UploadManagerApi; onHide: () => void }) {
  const { activeUploadContext: ctx } = upload;
  const rows = panelRows(upload.files);
  const status = upload.preparingStatus;
  return (
    <section className="upload-panel" aria-label="Upload progress">
      <header className="upload-panel-head">
        <strong className="upload-percent">{Math.floor(upload.percent)}%</strong>
        <div>
          <div>Uploading to {destinationName(upload)}</div>
          <div className="muted small">{countsText(upload, sizeText)}</div>
          <div className="muted small">
            {[ctx?.bookingName, ctx?.eventName, ctx ? UPLOAD_TYPES[ctx.uploadType].label : undefined].filter(Boolean).join(" · ")}
          </div>
        </div>
        <div className="upload-panel-actions">
          <button type="button" className="btn ghost small" onClick={onHide}>
            Hide
          </button>
          <button type="button" className="btn ghost small danger" onClick={() => void upload.clearQueue()}>
            Cancel
          </button>
        </div>
      </header>
      <progress className="upload-progress" max={100} value={upload.percent} aria-label="Uploaded" />
      {status &&
        (isNotice(status) ? (
          <div className="error-box" role="alert">
            {status}
          </div>
        ) : (
          <p className="muted small" role="status">
            {status}
          </p>
        ))}
      <VirtualList items={rows} rowHeight={ROW_HEIGHT} label="Upload files" itemKey={rowKey} renderItem={(row) => <Row row={row} upload={upload} />} />
    </section>
  );
}

function rowKey(row: PanelRow): string {
  return row.kind === "entry" ? row.entry.id : row.kind;
}

function Row({ row, upload }: { row: PanelRow; upload: UploadManagerApi }) {
  if (row.kind === "failed-head") {
    return (
      <div className="upload-row upload-failed-head">
        <strong>{failedTitle(row.count)}</strong>
        <button type="button" className="btn primary small" disabled={upload.isRetrying} onClick={() => void upload.retryFailed()}>
          {upload.isRetrying ? "Retrying…" : "Retry All"}
        </button>
      </div>
    );
  }
  if (row.kind === "more") return <div className="upload-row muted small">{row.text}</div>;
  return <EntryRow entry={row.entry} upload={upload} />;
}

function EntryRow({ entry: e, upload }: { entry: QueueEntry; upload: UploadManagerApi }) {
  const percent = e.size > 0 ? Math.min(100, (e.bytesSent / e.size) * 100) : 0;
  return (
    <div className={`upload-row status-${e.status}`} data-testid="upload-row">
      <div className="upload-row-name">
        <span title={e.name}>{e.name}</span>
        {e.status === "failed" ? (
          <span className="field-error small">{entryError(e)}</span>
        ) : (
          <span className="muted small">{e.status === "completed" ? "Uploaded" : e.status === "uploading" ? `${Math.floor(percent)}%` : "Waiting"}</span>
        )}
      </div>
      {e.status === "failed" && (
        <button type="button" className="btn ghost small" disabled={upload.isRetrying} onClick={() => void upload.retryFile(e.id)}>
          Retry
        </button>
      )}
      {e.status !== "uploading" && (
        <button type="button" className="btn ghost small" aria-label={`Remove ${e.name}`} onClick={() => void upload.removeFile(e.id)}>
          ×
        </button>
      )}
    </div>
  );
}

/** While files are prepared and none is queued yet. */
export function PreparingPanel({ status, onHide }: { status: string | null; onHide: () => void }) {
  return (
    <section className="upload-panel" aria-label="Preparing upload">
      <strong>Preparing Upload</strong>
      {status &&
        (isNotice(status) ? (
          <div className="error-box" role="alert">
            {status}
          </div>
        ) : (
          <p className="muted" role="status">
            {status}
          </p>
        ))}
      <button type="button" className="btn ghost small" onClick={onHide}>
        Continue in background
      </button>
    </section>
  );
}

/** The same progress, small, while the panel is hidden. */
export function CornerCard({ upload, onOpen }: { upload: UploadManagerApi; onOpen: () => void }) {
  const { stats } = upload;
  return (
    <button type="button" className="upload-corner-card" aria-label="Show upload progress" onClick={onOpen}>
      <strong>{Math.floor(upload.percent)}%</strong>
      <span className="small">{upload.preparingStatus && stats.total === 0 ? upload.preparingStatus : countsText(upload, sizeText)}</span>
      {stats.failed > 0 && <span className="field-error small">{failedTitle(stats.failed)}</span>}
      <progress max={100} value={upload.percent} aria-hidden />
    </button>
  );
}
