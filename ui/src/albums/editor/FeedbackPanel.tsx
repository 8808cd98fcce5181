// "Feedback": the client's comments on the album, each on its spread, with their status.
import { ErrorState, LoadingState } from "../../components/states";
import type { Proofing, ProofingComment } from "../../service/endpoints/albums";
import type { AlbumPhoto } from "./albumPhotos";
import type { ShownSpread } from "./albumSpreads";
import { commentSpreadId } from "./commentPlacement";
import { ProofingSummary } from "./ProofingSummary";

interface Props {
  bookingId: string;
  albumId: string;
  proofing: Proofing | undefined;
  error: Error | null;
  spreads: readonly ShownSpread[];
  photos: ReadonlyMap<string, AlbumPhoto>;
  onToggle: (c: ProofingComment) => void;
  onShow: (spreadId: string) => void;
  onClose: () => void;
}

export function FeedbackPanel({ bookingId, albumId, proofing, error, spreads, photos, onToggle, onShow, onClose }: Props) {
  const rangeOf = (id: string | null) => spreads.find((s) => s.id === id)?.range ?? "Not in the album";
  const comments = proofing?.comments ?? [];
  const open = comments.filter((c) => c.status === "open");
  const spreadOf = (commentId: string) => {
    const c = comments.find((x) => x.id === commentId);
    return c ? commentSpreadId(c, spreads) : null;
  };
  return (
    <aside className="album-panel" aria-label="Feedback">
      <header>
        <h2>Feedback</h2>
        {proofing?.approval && <span className={`approval approval-${proofing.approval.status}`}>{proofing.approval.status}</span>}
        <button type="button" className="btn ghost small" onClick={onClose} aria-label="Close feedback">
          ✕
        </button>
      </header>
      {!proofing && error && <ErrorState error={error} />}
      {!proofing && !error && <LoadingState />}
      {proofing && (
        <>
          <ProofingSummary bookingId={bookingId} albumId={albumId} open={open} spreadOf={spreadOf} onShow={onShow} />
          {comments.length === 0 && <p className="muted">No comments from your client yet.</p>}
          <ul className="comment-list">
            {comments.map((c) => {
              const spread = commentSpreadId(c, spreads);
              const photo = c.photo_id ? photos.get(c.photo_id) : undefined;
              return (
                <li key={c.id} className={c.status} data-testid="proofing-comment">
                  <div className="comment-head">
                    <button type="button" className="link" disabled={!spread} onClick={() => spread && onShow(spread)}>
                      {rangeOf(spread)}
                    </button>
                    {photo && <span className="muted">{photo.file_name}</span>}
                    {c.author_name && <span className="muted">{c.author_name}</span>}
                  </div>
                  <p>{c.text}</p>
                  <label>
                    <input type="checkbox" checked={c.status === "resolved"} onChange={() => onToggle(c)} /> Done
                  </label>
                </li>
              );
            })}
          </ul>
        </>
      )}
    </aside>
  );
}
