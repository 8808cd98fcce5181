// The "Delivery" side panel: the finals matched against the client's picks, the extras that
// were not picked, and what is left to upload.
import { useState } from "react";
import { SidePanel } from "../../components/Dialog";
import type { PickedFile } from "../types";
import type { ReviewGroups } from "./deliveryReview";

export function DeliveryReview({
  groups,
  clientName,
  onUpload,
  onDiscard,
}: {
  groups: ReviewGroups;
  clientName?: string;
  onUpload: (files: PickedFile[]) => void;
  onDiscard: () => void;
}) {
  const [matched, setMatched] = useState(groups.matched);
  const [extras, setExtras] = useState(groups.extras);
  const left = [...matched, ...extras];
  const drop = (f: PickedFile) => {
    setMatched((l) => l.filter((x) => x !== f));
    setExtras((l) => l.filter((x) => x !== f));
  };
  const sections: [string, PickedFile[]][] =
    matched.length > 0 && extras.length > 0
      ? [
          ["Matched", matched],
          ["Extras", extras],
        ]
      : [["Files", left]];
  const n = extras.length;
  return (
    <SidePanel open onOpenChange={(o) => !o && onDiscard()} title="Delivery">
      {n > 0 && (
        <div className="notice" role="alert">
          <strong>{n} not in selection</strong>
          <span className="muted small">{`${clientName?.trim() || "The client"} didn't pick ${n === 1 ? "this file" : "these files"}`}</span>
          <button type="button" className="btn ghost small" onClick={() => setExtras([])}>
            Remove
          </button>
        </div>
      )}
      {left.length === 0 ? (
        <p className="muted">No files to upload</p>
      ) : (
        sections.map(([title, list]) => (
          <section key={title} aria-label={title}>
            <h3>{title}</h3>
            <ul className="review-files">
              {list.map((f) => (
                <li key={f.path}>
                  <span>{f.name}</span>
                  <button type="button" className="btn ghost small" aria-label={`Remove ${f.name}`} onClick={() => drop(f)}>
                    ×
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ))
      )}
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onDiscard}>
          Discard
        </button>
        <button type="button" className="btn primary" disabled={left.length === 0} onClick={() => onUpload(left)}>{`Upload ${left.length}`}</button>
      </div>
    </SidePanel>
  );
}
