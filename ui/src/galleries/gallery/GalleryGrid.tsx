// The gallery's files as a virtualised grid: only the rows in view are mounted, each picture
// at the grid's size from the image host, so thousands of files open and scroll at once.
import { memo, useCallback, useRef, useState, type SyntheticEvent } from "react";
import { VirtualGrid } from "../../components/Virtual";
import type { GalleryFile } from "../../service/endpoints/galleries";
import { SIZES, fileImageUrl, isVideo } from "../../service/galleryImages";

export interface GridCellState {
  picked: boolean;
  selected: boolean;
  removable: boolean;
  /** Singled out by a notification. */
  highlighted?: boolean;
}

interface CellProps extends GridCellState {
  file: GalleryFile;
  selecting: boolean;
  onToggle: (file: GalleryFile) => void;
  onRemove: (file: GalleryFile) => void;
  onOpen: (file: GalleryFile) => void;
  onLoad: (e: SyntheticEvent<HTMLImageElement>) => void;
}

const Cell = memo(function Cell({ file, picked, selected, removable, highlighted, selecting, onToggle, onRemove, onOpen, onLoad }: CellProps) {
  const src = fileImageUrl(file, SIZES.grid);
  const video = isVideo(file);
  return (
    <figure
      className={`gallery-cell${selected ? " selected" : ""}${highlighted ? " highlight" : ""}`}
      data-file={file.file_name}
      onClick={() => (selecting ? onToggle(file) : onOpen(file))}
      aria-selected={selecting ? selected : undefined}
    >
      {src ? (
        <img src={src} alt={file.file_name} decoding="async" draggable={false} onLoad={onLoad} onError={onLoad} />
      ) : (
        <div className="gallery-cell-blank" />
      )}
      {video && <span className="gallery-cell-badge">Video</span>}
      {picked && (
        <span className="gallery-cell-pick" title="Picked by the client">
          ★
        </span>
      )}
      {selecting ? (
        <span className="gallery-cell-check" aria-hidden="true">
          {selected ? "✓" : ""}
        </span>
      ) : (
        removable && (
          <button
            type="button"
            className="gallery-cell-remove"
            aria-label={`Remove ${file.file_name}`}
            onClick={(e) => {
              e.stopPropagation();
              onRemove(file);
            }}
          >
            ×
          </button>
        )
      )}
      <figcaption className="gallery-cell-name">{file.file_name}</figcaption>
    </figure>
  );
});

export function GalleryGrid({
  files,
  cellState,
  selecting,
  onToggle,
  onRemove,
  onOpen,
}: {
  files: readonly GalleryFile[];
  cellState: (file: GalleryFile) => GridCellState;
  selecting: boolean;
  onToggle: (file: GalleryFile) => void;
  onRemove: (file: GalleryFile) => void;
  onOpen: (file: GalleryFile) => void;
}) {
  const root = useRef<HTMLDivElement>(null);
  const [painted, setPainted] = useState(false);
  // Marks the grid painted once every picture of its first row has loaded (or failed).
  const onLoad = useCallback(
    (e: SyntheticEvent<HTMLImageElement>) => {
      e.currentTarget.dataset.loaded = "";
      if (painted) return;
      const first = root.current?.querySelectorAll<HTMLImageElement>('[aria-rowindex="1"] img');
      if (first && first.length > 0 && [...first].every((img) => img.dataset.loaded !== undefined)) setPainted(true);
    },
    [painted],
  );
  return (
    <div ref={root} className="gallery-grid" data-screen="gallery" data-painted={painted ? "thumbnails" : undefined}>
      <VirtualGrid
        items={files}
        minCellWidth={180}
        cellHeight={(w) => w}
        gap={8}
        label="Gallery files"
        itemKey={(f) => f.file_id}
        renderItem={(f) => <Cell file={f} {...cellState(f)} selecting={selecting} onToggle={onToggle} onRemove={onRemove} onOpen={onOpen} onLoad={onLoad} />}
      />
    </div>
  );
}
