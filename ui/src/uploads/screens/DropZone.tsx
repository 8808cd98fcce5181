// The gallery's drop zone: files dragged from other programs onto it (reported by the host), or
// a click that opens the file dialog. While a drag is over the window it covers the gallery.
import { useEffect, useRef, useState } from "react";
import { onDragDrop, type DropPosition } from "../../host";

function inside(el: HTMLElement | null, at: DropPosition): boolean {
  if (!el) return false;
  const r = el.getBoundingClientRect();
  return at.x >= r.left && at.x <= r.right && at.y >= r.top && at.y <= r.bottom;
}

export function DropZone({ onDrop, onBrowse, large }: { onDrop: (paths: string[]) => void; onBrowse: () => void; large: boolean }) {
  const zone = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState(false);
  const [active, setActive] = useState(false);
  const activeRef = useRef(false);
  const drop = useRef(onDrop);
  useEffect(() => {
    drop.current = onDrop;
  }, [onDrop]);

  useEffect(() => {
    const mark = (on: boolean) => {
      activeRef.current = on;
      setActive(on);
    };
    return onDragDrop((e) => {
      if (e.type === "leave") {
        setDragging(false);
        mark(false);
      } else if (e.type === "enter" || e.type === "over") {
        setDragging(true);
        mark(inside(zone.current, e.position));
      } else {
        const counts = activeRef.current || inside(zone.current, e.position);
        setDragging(false);
        mark(false);
        if (counts) drop.current(e.paths);
      }
    });
  }, []);

  return (
    <div
      ref={zone}
      className={`upload-drop-zone ${dragging ? "dragging" : ""} ${active ? "active" : ""} ${large ? "large" : ""}`}
      data-testid="upload-drop-zone"
      onClick={onBrowse}
      role="button"
      tabIndex={0}
      aria-label="Drop files here"
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          onBrowse();
        }
      }}
    >
      {active ? (
        <strong>Drop to add photos</strong>
      ) : (
        <>
          <strong>Drop files here</strong>
          <span className="muted small">Drag photos here to add them</span>
          <span className="muted small">or click to browse</span>
          <button
            type="button"
            className="btn ghost small"
            onClick={(e) => {
              e.stopPropagation();
              onBrowse();
            }}
          >
            Browse
          </button>
        </>
      )}
    </div>
  );
}
