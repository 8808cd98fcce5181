// The header's sharing controls: publish (or update) and copy, copy link, preview, stop sharing.
import type { usePublishing } from "./usePublishing";

export function PublishControls({ sharing }: { sharing: ReturnType<typeof usePublishing> }) {
  const { status, busy, unpublishedChanges, publish, stopSharing, copyLink, preview } = sharing;
  const published = status?.published === true;
  return (
    <div className="publish-controls" role="group" aria-label="Sharing">
      {published && <span className={unpublishedChanges ? "pill warn" : "pill"}>{unpublishedChanges ? "Unpublished changes" : "Published"}</span>}
      {(!published || unpublishedChanges) && (
        <button type="button" className="btn primary small" disabled={busy} onClick={() => void publish()}>
          {published ? "Update & copy link" : "Publish & copy link"}
        </button>
      )}
      {copyLink && (
        <button type="button" className="btn ghost small" onClick={copyLink}>
          Copy link
        </button>
      )}
      {preview && (
        <button type="button" className="btn ghost small" onClick={preview}>
          Preview
        </button>
      )}
      {published && (
        <button type="button" className="btn ghost small" disabled={busy} onClick={() => void stopSharing()}>
          Stop sharing
        </button>
      )}
    </div>
  );
}
