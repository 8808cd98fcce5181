// Who did what on the client gallery: submissions with their notes before delivery, likes
// and downloads after it. Opened from a notification, the file it names stands out.
import { useEffect, useRef } from "react";
import { SidePanel } from "../../components/Dialog";
import { EmptyState } from "../../components/states";
import { s } from "../../lib/plural";
import type { Gallery } from "../../service/endpoints/galleries";
import { baseName } from "../../service/galleryPicks";
import { deliveredAt } from "../gallery/summary";
import { deliveryActivity, submissionSummary, submissions } from "./activity";

interface PanelProps {
  gallery: Gallery;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** A file to single out, by name. */
  highlight?: string;
  onOpenFile: (name: string) => void;
}

/** "Dec 15, 6:03 PM": short enough to sit beside a file name. */
function shortTime(iso: string | null): string {
  const t = iso ? new Date(iso) : null;
  return t && !Number.isNaN(t.getTime()) ? t.toLocaleString(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" }) : "";
}

function FileButton({ name, highlight, onOpen }: { name: string; highlight?: string; onOpen: (name: string) => void }) {
  const marked = highlight !== undefined && baseName(highlight) === baseName(name);
  return (
    <button type="button" className={`activity-file${marked ? " highlight" : ""}`} data-highlight={marked || undefined} onClick={() => onOpen(name)}>
      {name}
    </button>
  );
}

/** Keeps the highlighted file in view once the panel has drawn it. */
function useScrollToHighlight(open: boolean, highlight: string | undefined) {
  const body = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open || !highlight) return;
    const frame = requestAnimationFrame(() => body.current?.querySelector("[data-highlight]")?.scrollIntoView({ block: "center" }));
    return () => cancelAnimationFrame(frame);
  }, [open, highlight]);
  return body;
}

export function ActivityPanel({ gallery, open, onOpenChange, highlight, onOpenFile }: PanelProps) {
  const delivery = gallery.selection_status === "delivered";
  const body = useScrollToHighlight(open, highlight);
  return (
    <SidePanel open={open} onOpenChange={onOpenChange} title={delivery ? "Delivery activity" : "Selection activity"}>
      <div ref={body} className="activity" data-testid="activity-panel">
        {delivery ? (
          <Delivery gallery={gallery} highlight={highlight} onOpenFile={onOpenFile} />
        ) : (
          <Selection gallery={gallery} highlight={highlight} onOpenFile={onOpenFile} />
        )}
      </div>
    </SidePanel>
  );
}

type ListProps = Pick<PanelProps, "gallery" | "highlight" | "onOpenFile">;

function Selection({ gallery, highlight, onOpenFile }: ListProps) {
  const list = submissions(gallery);
  if (list.length === 0) {
    return (
      <EmptyState title="No activity yet">
        <span>When someone submits their selection, it will appear here.</span>
      </EmptyState>
    );
  }
  return (
    <ul className="activity-people">
      {list.map((sub) => (
        <li key={sub.email} className="activity-person">
          <header>
            <strong>{sub.email}</strong>
            <span className="muted small">{deliveredAt(sub.submittedAt) ?? "Not submitted yet"}</span>
          </header>
          <p className="muted small">{submissionSummary(sub)}</p>
          <div className="activity-files">
            {sub.picked.map((name) => (
              <FileButton key={name} name={name} highlight={highlight} onOpen={onOpenFile} />
            ))}
          </div>
          {sub.notes.length > 0 && (
            <ul className="note-list">
              {sub.notes.map((n, i) => (
                <li key={i}>
                  <FileButton name={n.fileName} highlight={highlight} onOpen={onOpenFile} />
                  <p>{n.note}</p>
                </li>
              ))}
            </ul>
          )}
        </li>
      ))}
    </ul>
  );
}

function Delivery({ gallery, highlight, onOpenFile }: ListProps) {
  const people = deliveryActivity(gallery);
  if (people.length === 0) {
    return (
      <EmptyState title="No activity yet">
        <span>When someone likes or downloads a photo, it will appear here.</span>
      </EmptyState>
    );
  }
  return (
    <ul className="activity-people">
      {people.map((p) => (
        <li key={p.email} className="activity-person" data-person={p.email}>
          <header>
            <strong>{p.email}</strong>
            <span className="muted small" data-testid="activity-counts">
              {[p.liked > 0 ? `${p.liked} liked` : null, p.downloads > 0 ? `${p.downloads} download${s(p.downloads)}` : null].filter(Boolean).join(" · ")}
            </span>
          </header>
          <ul className="activity-events">
            {p.events.map((e, i) => (
              <li key={i} data-kind={e.kind}>
                <span className={`activity-kind kind-${e.kind.toLowerCase()}`}>{e.kind}</span>
                <FileButton name={e.fileName} highlight={highlight} onOpen={onOpenFile} />
                <span className="muted small activity-time">{shortTime(e.at)}</span>
              </li>
            ))}
          </ul>
        </li>
      ))}
    </ul>
  );
}
