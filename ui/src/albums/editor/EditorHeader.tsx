// The window's header: title and facts, the client's approval, sharing, the panels and Close.
import { s } from "../../lib/plural";
import type { CanvasView } from "./AlbumCanvas";
import { PublishControls } from "./PublishControls";
import type { usePublishing } from "./usePublishing";

export type Panel = "feedback" | "history" | "itinerary";

interface Props {
  title: string;
  facts: string;
  approval: string | undefined;
  openComments: number;
  view: CanvasView;
  onView: (v: CanvasView) => void;
  panel: Panel | null;
  onPanel: (p: Panel | null) => void;
  sharing: ReturnType<typeof usePublishing>;
  onReview: () => void;
  onClose: () => void;
}

export function EditorHeader({ title, facts, approval, openComments, view, onView, panel, onPanel, sharing, onReview, onClose }: Props) {
  const toggle = (p: Panel) => onPanel(panel === p ? null : p);
  return (
    <header className="album-editor-header">
      <div className="album-editor-title">
        <h1>{title}</h1>
        <span className="muted">{facts}</span>
        {approval && (
          <span className={`approval approval-${approval}`} title="Client approval">
            {approval}
          </span>
        )}
      </div>
      <div className="album-editor-actions">
        <div className="segmented" role="group" aria-label="View">
          <button type="button" aria-pressed={view === "overview"} onClick={() => onView("overview")}>
            Overview
          </button>
          <button type="button" aria-pressed={view === "edit"} onClick={() => onView("edit")}>
            Spread
          </button>
        </div>
        <PublishControls sharing={sharing} />
        <button type="button" className="btn ghost small" aria-pressed={panel === "feedback"} onClick={() => toggle("feedback")}>
          Feedback{openComments > 0 ? ` (${openComments})` : ""}
        </button>
        <button type="button" className="btn ghost small" aria-pressed={panel === "history"} onClick={() => toggle("history")}>
          Album history
        </button>
        <button type="button" className="btn ghost small" aria-pressed={panel === "itinerary"} onClick={() => toggle("itinerary")}>
          Itinerary
        </button>
        <button type="button" className="btn ghost small" onClick={onReview}>
          Review
        </button>
        <button type="button" className="btn secondary small" onClick={onClose}>
          Close
        </button>
      </div>
    </header>
  );
}

/** "{client} · {size} · {n} spread{s}". */
export const albumFacts = (client: string | undefined, size: string, spreads: number): string =>
  [client, size, `${spreads} spread${s(spreads)}`].filter(Boolean).join(" · ");
