// The strip of spreads under the canvas, with each spread's open comments.
import type { AlbumPhoto } from "./albumPhotos";
import type { ShownSpread } from "./albumSpreads";
import { CommentBadge } from "./CommentBadge";
import { SpreadPicture } from "./SpreadPicture";

interface TimelineProps {
  spreads: readonly ShownSpread[];
  photos: ReadonlyMap<string, AlbumPhoto>;
  pageAspect: number;
  activeId: string | null;
  openComments: ReadonlyMap<string, number>;
  onFocus: (id: string) => void;
}

export function Timeline({ spreads, photos, pageAspect, activeId, openComments, onFocus }: TimelineProps) {
  return (
    <nav className="album-timeline" aria-label="Spreads">
      {spreads.map((s) => (
        <button
          key={s.id}
          type="button"
          className={s.id === activeId ? "active" : undefined}
          aria-current={s.id === activeId ? "true" : undefined}
          onClick={() => onFocus(s.id)}
          data-testid="timeline-spread"
          data-spread-id={s.id}
        >
          <SpreadPicture spread={s} photos={photos} pageAspect={pageAspect} />
          <span className="timeline-label">{s.kind === "spread" ? s.number : s.range}</span>
          <CommentBadge n={openComments.get(s.id)} />
        </button>
      ))}
    </nav>
  );
}
