// The client's open comments turned into a numbered to-do list by the service.
import { useState } from "react";
import { useMutation } from "../../service/data/useMutation";
import { summarizeProofing, type ProofingComment, type ProofingSummary as Summary } from "../../service/endpoints/albums";

interface Props {
  bookingId: string;
  albumId: string;
  open: readonly ProofingComment[];
  /** The spread a task's first comment is on. */
  spreadOf: (commentId: string) => string | null;
  onShow: (spreadId: string) => void;
}

export function ProofingSummary({ bookingId, albumId, open, spreadOf, onShow }: Props) {
  const mutate = useMutation();
  const [summary, setSummary] = useState<Summary | null>(null);
  const [busy, setBusy] = useState(false);

  const summarize = async () => {
    setBusy(true);
    const r = await mutate({ send: () => summarizeProofing(bookingId, albumId), failure: "Couldn't summarize" });
    setBusy(false);
    if (r.ok) setSummary(r.value);
  };

  if (busy)
    return (
      <p className="muted" role="status">
        Reading your client's comments…
      </p>
    );
  if (!summary) {
    return open.length >= 2 ? (
      <button type="button" className="btn secondary" onClick={() => void summarize()}>
        ✨ Turn {open.length} comments into a to-do list
      </button>
    ) : null;
  }
  return (
    <section className="proofing-summary" aria-label="To-do list">
      <p>{summary.summary}</p>
      <ol>
        {summary.tasks.map((t, i) => {
          const first = t.comment_ids[0];
          const spread = first ? spreadOf(first) : null;
          return (
            <li key={i}>
              {t.task}{" "}
              {spread && (
                <button type="button" className="link" onClick={() => onShow(spread)}>
                  {t.spread_label || "Show"} →
                </button>
              )}
            </li>
          );
        })}
      </ol>
      <button type="button" className="btn ghost small" onClick={() => setSummary(null)}>
        {summary.source === "ai" ? "Clear" : "Grouped by spread (AI unavailable) · Clear"}
      </button>
    </section>
  );
}
