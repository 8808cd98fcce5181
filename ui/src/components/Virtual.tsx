// Lists and grids that render only the rows in view: galleries of thousands of photos,
// long upload queues.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef, useState, useLayoutEffect, type ReactNode } from "react";

export interface VirtualListProps<T> {
  items: readonly T[];
  rowHeight: number;
  itemKey: (item: T) => string;
  renderItem: (item: T, index: number) => ReactNode;
  label: string;
  /** Rows drawn beyond the visible ones on each side. */
  overscan?: number;
}

export function VirtualList<T>({ items, rowHeight, itemKey, renderItem, label, overscan = 6 }: VirtualListProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const v = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan,
    getItemKey: (i) => itemKey(items[i] as T),
    initialRect: { width: 0, height: rowHeight * 10 },
  });
  return (
    <div ref={scroller} className="virtual-scroller" role="list" aria-label={label}>
      <div style={{ height: v.getTotalSize(), position: "relative" }}>
        {v.getVirtualItems().map((row) => (
          <div
            key={row.key}
            role="listitem"
            style={{ position: "absolute", top: 0, left: 0, right: 0, height: rowHeight, transform: `translateY(${row.start}px)` }}
          >
            {renderItem(items[row.index] as T, row.index)}
          </div>
        ))}
      </div>
    </div>
  );
}

export interface VirtualGridProps<T> extends Omit<VirtualListProps<T>, "rowHeight"> {
  /** The smallest width of a cell; the columns fill the width. */
  minCellWidth: number;
  /** Height of a cell for its width. */
  cellHeight: (cellWidth: number) => number;
  gap?: number;
}

export function VirtualGrid<T>({ items, minCellWidth, cellHeight, gap = 8, itemKey, renderItem, label, overscan = 3 }: VirtualGridProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(minCellWidth * 4);
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setWidth(el.clientWidth || minCellWidth * 4);
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(el);
    return () => observer?.disconnect();
  }, [minCellWidth]);
  const columns = Math.max(1, Math.floor((width + gap) / (minCellWidth + gap)));
  const cellWidth = (width - gap * (columns - 1)) / columns;
  const rowHeight = cellHeight(cellWidth) + gap;
  const rows = Math.ceil(items.length / columns);
  const v = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan,
    initialRect: { width, height: rowHeight * 4 },
  });
  return (
    <div ref={scroller} className="virtual-scroller" role="grid" aria-label={label} aria-rowcount={rows} aria-colcount={columns}>
      <div style={{ height: v.getTotalSize(), position: "relative" }}>
        {v.getVirtualItems().map((row) => (
          <div
            key={row.key}
            role="row"
            aria-rowindex={row.index + 1}
            className="virtual-grid-row"
            style={{
              position: "absolute",
              top: 0,
              left: 0,
              right: 0,
              height: rowHeight - gap,
              transform: `translateY(${row.start}px)`,
              display: "grid",
              gridTemplateColumns: `repeat(${columns}, 1fr)`,
              gap,
            }}
          >
            {items.slice(row.index * columns, row.index * columns + columns).map((item, i) => (
              <div key={itemKey(item)} role="gridcell">
                {renderItem(item, row.index * columns + i)}
              </div>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
