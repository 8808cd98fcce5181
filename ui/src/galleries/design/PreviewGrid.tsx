// The designer's photo grid. While rearranging: click to select, drag a box to select several,
// drag a photo to swap it, drag a selected photo to move the whole selection.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { ContextMenu } from "../../components/Menu";
import type { GalleryFile } from "../../service/endpoints/galleries";
import { SIZES, fileImageUrl } from "../../service/galleryImages";
import { moveBlock, swap } from "./rearrange";

const DRAG_START_PX = 8;
const BOX_START_PX = 4;

interface Drag {
  name: string | null;
  x: number;
  y: number;
  active: boolean;
  additive: boolean;
  startOrder: string[];
  startSelection: ReadonlySet<string>;
}

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const nameAt = (x: number, y: number): string | null => document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-name]")?.dataset.name ?? null;

export function PreviewGrid({
  files,
  order,
  movable,
  rearranging,
  selected,
  onSelect,
  onOrder,
  onDrop,
  coverOf,
  onCover,
}: {
  files: ReadonlyMap<string, GalleryFile>;
  order: readonly string[];
  movable: boolean;
  rearranging: boolean;
  selected: ReadonlySet<string>;
  onSelect: (names: ReadonlySet<string>) => void;
  /** The order while dragging. */
  onOrder: (names: string[]) => void;
  /** The drag ended; `from` is the order it started from. */
  onDrop: (from: string[]) => void;
  coverOf: (file: GalleryFile) => boolean;
  onCover: (file: GalleryFile) => void;
}) {
  const grid = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const [box, setBox] = useState<Box | null>(null);

  const down = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!movable || e.button !== 0) return;
    const name = (e.target as HTMLElement).closest<HTMLElement>("[data-name]")?.dataset.name ?? null;
    drag.current = {
      name,
      x: e.clientX,
      y: e.clientY,
      active: false,
      additive: e.shiftKey || e.ctrlKey || e.metaKey,
      startOrder: [...order],
      startSelection: selected,
    };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };

  const move = (e: ReactPointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    const dist = Math.hypot(e.clientX - d.x, e.clientY - d.y);
    if (!d.active && dist < (d.name ? DRAG_START_PX : BOX_START_PX)) return;
    d.active = true;
    if (d.name) {
      const over = nameAt(e.clientX, e.clientY);
      if (!over || over === d.name) return;
      if (d.startSelection.has(d.name)) {
        if (!d.startSelection.has(over)) onOrder(moveBlock(d.startOrder, d.startSelection, over));
      } else onOrder(swap(order, d.name, over));
      return;
    }
    const r = { left: Math.min(d.x, e.clientX), top: Math.min(d.y, e.clientY), width: Math.abs(e.clientX - d.x), height: Math.abs(e.clientY - d.y) };
    setBox(r);
    const inside = new Set(d.additive ? d.startSelection : []);
    for (const el of grid.current?.querySelectorAll<HTMLElement>("[data-name]") ?? []) {
      const c = el.getBoundingClientRect();
      if (c.right >= r.left && c.left <= r.left + r.width && c.bottom >= r.top && c.top <= r.top + r.height && el.dataset.name) inside.add(el.dataset.name);
    }
    onSelect(inside);
  };

  const up = () => {
    const d = drag.current;
    drag.current = null;
    setBox(null);
    if (!d) return;
    if (d.active) {
      if (d.name) onDrop(d.startOrder);
      return;
    }
    if (!d.name) return onSelect(new Set());
    const next = new Set(selected);
    if (!next.delete(d.name)) next.add(d.name);
    onSelect(next);
  };

  return (
    <div
      ref={grid}
      className={`preview-grid${rearranging ? " rearranging" : ""}`}
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
      onPointerCancel={up}
    >
      {order.map((name) => {
        const f = files.get(name);
        if (!f) return null;
        const src = fileImageUrl(f, SIZES.grid);
        return (
          <ContextMenu key={name} label="Photo" items={[{ label: coverOf(f) ? "View album cover" : "Set as album cover", onSelect: () => onCover(f) }]}>
            <figure className={`preview-cell${selected.has(name) ? " selected" : ""}`} data-name={name}>
              {src && <img src={src} alt={name} loading="lazy" decoding="async" draggable={false} />}
            </figure>
          </ContextMenu>
        );
      })}
      {box && <div className="selection-box" style={{ position: "fixed", ...box }} />}
    </div>
  );
}
