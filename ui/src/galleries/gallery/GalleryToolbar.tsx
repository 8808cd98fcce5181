// Above the grid: the view toggle, the order, the media filter, and selection mode.
import type { GridOrder, MediaFilter } from "./gridOrder";
import { GRID_ORDERS, MEDIA_FILTERS } from "./gridOrder";
import type { GridView, ViewChoice } from "./gridViews";

export function GalleryToolbar({
  views,
  view,
  onView,
  order,
  onOrder,
  media,
  onMedia,
  hasVideos,
  onSelect,
}: {
  views: ViewChoice["views"];
  view: GridView;
  onView: (v: GridView) => void;
  order: GridOrder;
  onOrder: (o: GridOrder) => void;
  media: MediaFilter;
  onMedia: (m: MediaFilter) => void;
  hasVideos: boolean;
  onSelect?: () => void;
}) {
  return (
    <div className="gallery-toolbar">
      {views.length > 0 && (
        <div className="segmented" role="radiogroup" aria-label="View">
          {views.map((v) => (
            <button
              key={v.value}
              type="button"
              role="radio"
              aria-checked={v.value === view}
              className={v.value === view ? "on" : ""}
              onClick={() => onView(v.value)}
            >
              {v.label}
            </button>
          ))}
        </div>
      )}
      <label className="inline-select">
        <span className="visually-hidden">Order</span>
        <select value={order} onChange={(e) => onOrder(e.target.value === "captured" ? "captured" : "name")}>
          {GRID_ORDERS.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
      </label>
      {hasVideos && (
        <label className="inline-select">
          <span className="visually-hidden">Media</span>
          <select value={media} onChange={(e) => onMedia(MEDIA_FILTERS.find((m) => m.value === e.target.value)?.value ?? "all")}>
            {MEDIA_FILTERS.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>
        </label>
      )}
      {onSelect && (
        <button type="button" className="btn ghost small" onClick={onSelect}>
          Select
        </button>
      )}
    </div>
  );
}

export function SelectionBar({
  count,
  onSelectAll,
  onDeselect,
  onDelete,
  onDone,
  onDownload,
}: {
  count: number;
  onSelectAll: () => void;
  onDeselect: () => void;
  onDelete: () => void;
  onDone: () => void;
  onDownload?: () => void;
}) {
  return (
    <div className="selection-bar" role="toolbar" aria-label="Selection">
      <span className="muted">Click photos to select them</span>
      <button type="button" className="btn ghost small" onClick={onSelectAll}>
        Select all
      </button>
      <button type="button" className="btn ghost small" onClick={onDeselect} disabled={count === 0}>
        Deselect
      </button>
      {onDownload && (
        <button type="button" className="btn ghost small" onClick={onDownload} disabled={count === 0}>
          Download ({count})
        </button>
      )}
      <button type="button" className="btn danger small" onClick={onDelete} disabled={count === 0}>
        Delete ({count})
      </button>
      <button type="button" className="btn ghost small" onClick={onDone}>
        Done
      </button>
    </div>
  );
}
