// The booking's galleries beside the open one, in the booking's order.
import type { Collection } from "../../service/endpoints/galleries";
import { s } from "../../lib/plural";
import { sortedCollections } from "./useGallery";

export function CollectionsList({
  collections,
  currentId,
  onOpen,
  onNew,
  moveLabel,
  onMove,
}: {
  collections: readonly Collection[];
  currentId: string;
  onOpen: (id: string) => void;
  onNew?: () => void;
  moveLabel: "Attach booking" | "Change booking";
  onMove?: () => void;
}) {
  return (
    <nav className="collections" aria-label="Collections">
      <h2 className="collections-title">Collections</h2>
      <ul>
        {sortedCollections(collections).map((c) => {
          const n = c.total_photos ?? 0;
          return (
            <li key={c.id}>
              <button
                type="button"
                className={`collection-item${c.id === currentId ? " current" : ""}`}
                aria-current={c.id === currentId ? "page" : undefined}
                onClick={() => onOpen(c.id)}
              >
                <span className={`status-dot status-${c.status ?? "new"}`} aria-hidden="true" />
                <span className="collection-name">{c.title?.trim() || "Untitled gallery"}</span>
                <span className="muted small">
                  {n} photo{s(n)}
                </span>
              </button>
            </li>
          );
        })}
      </ul>
      {onNew && (
        <button type="button" className="btn ghost small" onClick={onNew}>
          New Collection
        </button>
      )}
      {onMove && (
        <button type="button" className="btn ghost small" onClick={onMove}>
          {moveLabel}
        </button>
      )}
    </nav>
  );
}
