// "Review before print": the findings worked out here, and a second opinion from the service.
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { useMutation } from "../../service/data/useMutation";
import { reviewAlbum, type AlbumReview } from "../../service/endpoints/albums";
import { READY_DETAIL, reviewCounts, reviewTitle, SEVERITY_LABEL, type Finding } from "./reviewFindings";

const AI_ISSUES_SHOWN = 6;

interface Props {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  bookingId: string;
  albumId: string;
  findings: readonly Finding[];
  onShow: (spreadId: string) => void;
}

export function ReviewDialog({ open, onOpenChange, bookingId, albumId, findings, onShow }: Props) {
  const mutate = useMutation();
  const [review, setReview] = useState<AlbumReview | null>(null);
  const [busy, setBusy] = useState(false);

  const secondOpinion = async () => {
    setBusy(true);
    const r = await mutate({ send: () => reviewAlbum(bookingId, albumId), failure: "AI review failed" });
    setBusy(false);
    if (r.ok) setReview(r.value);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={reviewTitle(findings)} description={findings.length === 0 ? READY_DETAIL : reviewCounts(findings)}>
      {findings.length > 0 && (
        <ul className="review-findings">
          {findings.map((f, i) => (
            <li key={i} className={`finding ${f.severity}`} data-testid="review-finding">
              <span className={`severity ${f.severity}`}>{SEVERITY_LABEL[f.severity]}</span>
              <div>
                <strong>{f.title}</strong>
                <p className="muted">{f.detail}</p>
              </div>
              {f.spreadId && (
                <button type="button" className="btn ghost small" onClick={() => f.spreadId && onShow(f.spreadId)}>
                  Show
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      <section className="review-ai">
        {busy ? (
          <p className="muted" role="status">
            Reviewing the album… this takes up to a minute.
          </p>
        ) : review ? (
          <>
            {review.overall && <p>{review.overall}</p>}
            {review.issues.length === 0 ? (
              <p className="muted">Nothing to flag.</p>
            ) : (
              <ul>
                {review.issues.slice(0, AI_ISSUES_SHOWN).map((issue, i) => (
                  <li key={i}>{issue.issue}</li>
                ))}
              </ul>
            )}
          </>
        ) : (
          <button type="button" className="btn secondary small" onClick={() => void secondOpinion()}>
            Want a second opinion?
          </button>
        )}
      </section>
    </Dialog>
  );
}
