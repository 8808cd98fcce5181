// The album's spreads: all of them in a grid, or one at a time with the way to its neighbours.
import type { AlbumPhoto } from "./albumPhotos";
import type { ShownSpread } from "./albumSpreads";
import { CommentBadge } from "./CommentBadge";
import { SpreadPicture } from "./SpreadPicture";

export type CanvasView = "overview" | "edit";

interface CanvasProps {
  view: CanvasView;
  spreads: readonly ShownSpread[];
  photos: ReadonlyMap<string, AlbumPhoto>;
  pageAspect: number;
  activeId: string | null;
  openComments: ReadonlyMap<string, number>;
  /** Marks a spread in the overview. */
  onSelect: (id: string) => void;
  /** Shows one spread on its own. */
  onOpen: (id: string) => void;
}

export function AlbumCanvas({ view, spreads, photos, pageAspect, activeId, openComments, onSelect, onOpen }: CanvasProps) {
  if (view === "overview") {
    return (
      <div className="album-overview" data-testid="album-overview">
        {spreads.map((s) => (
          <figure key={s.id} className={s.id === activeId ? "active" : undefined}>
            <button
              type="button"
              className="spread-button"
              onClick={() => onSelect(s.id)}
              onDoubleClick={() => onOpen(s.id)}
              aria-label={s.range}
              title="Double-click to open"
            >
              <SpreadPicture spread={s} photos={photos} pageAspect={pageAspect} />
            </button>
            <figcaption>
              {s.range} <CommentBadge n={openComments.get(s.id)} />
            </figcaption>
          </figure>
        ))}
      </div>
    );
  }
  const at = Math.max(
    0,
    spreads.findIndex((s) => s.id === activeId),
  );
  const spread = spreads[at];
  if (!spread) return null;
  const prev = spreads[at - 1];
  const next = spreads[at + 1];
  return (
    <div className="album-stage" data-testid="album-stage">
      <button type="button" className="btn ghost stage-nav" disabled={!prev} onClick={() => prev && onOpen(prev.id)} aria-label="Previous spread">
        ‹
      </button>
      {/* As large as the window allows, keeping the spread's shape. */}
      <figure style={{ width: `min(100%, calc((100vh - 250px) * ${(spread.kind === "spread" ? 2 : 1) * pageAspect}))` }}>
        <SpreadPicture spread={spread} photos={photos} pageAspect={pageAspect} />
        <figcaption>
          {spread.range} <CommentBadge n={openComments.get(spread.id)} />
        </figcaption>
      </figure>
      <button type="button" className="btn ghost stage-nav" disabled={!next} onClick={() => next && onOpen(next.id)} aria-label="Next spread">
        ›
      </button>
    </div>
  );
}
