// The one-time note after a fresh generation that came out short or with empty pages.
import { useState } from "react";
import { imageUrl } from "../../service/images";
import type { AlbumPhoto } from "./albumPhotos";
import type { GenerationReport } from "./generationReport";

interface Props {
  report: GenerationReport;
  unused: readonly AlbumPhoto[];
  onGoTo: (spreadId: string) => void;
  onDismiss: () => void;
}

export function GenerationReportBanner({ report, unused, onGoTo, onDismiss }: Props) {
  const [showUnused, setShowUnused] = useState(false);
  const firstEmpty = report.emptyPages[0];
  return (
    <section className="generation-report" role="status" aria-label="Generation report">
      <div className="generation-report-text">
        <strong>{report.headline}</strong>
        <span className="muted">
          {report.placed} selected photo{report.placed === 1 ? "" : "s"} placed · {report.unplaced} not placed
        </span>
      </div>
      {firstEmpty && (
        <button type="button" className="btn ghost small" onClick={() => onGoTo(firstEmpty.spreadId)}>
          Go to spread {firstEmpty.spreadNumber}
        </button>
      )}
      {report.unplaced > 0 && (
        <button type="button" className="btn ghost small" aria-expanded={showUnused} onClick={() => setShowUnused((v) => !v)}>
          Show unused photos
        </button>
      )}
      <button type="button" className="btn ghost small" onClick={onDismiss} aria-label="Dismiss report">
        ✕
      </button>
      {showUnused && (
        <ul className="unused-photos" aria-label="Unused photos">
          {unused.map((p) => {
            const src = imageUrl(p.proof_storage_key ?? p.storage_key);
            return <li key={p.id}>{src ? <img src={src} alt={p.file_name} title={p.file_name} /> : p.file_name}</li>;
          })}
        </ul>
      )}
    </section>
  );
}
