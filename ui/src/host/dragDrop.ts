// Files dragged from other programs over this window, as the host reports them. Only this
// window hears about drags over it; positions are in the page's CSS pixels.
import { asRecord, isRecord } from "../lib/json";
import { listen, type Unlisten } from "./bridge";

export interface DropPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: DropPosition }
  | { type: "over"; position: DropPosition }
  | { type: "leave" }
  | { type: "drop"; paths: string[]; position: DropPosition };

function position(v: unknown): DropPosition | null {
  return isRecord(v) && typeof v.x === "number" && typeof v.y === "number" ? { x: v.x, y: v.y } : null;
}

function paths(v: unknown): string[] | null {
  return Array.isArray(v) && v.length > 0 && v.every((p) => typeof p === "string") ? v : null;
}

/** Reads one host payload; null for anything malformed, which is then ignored. */
export function parseDragDrop(type: DragDropEvent["type"], payload: unknown): DragDropEvent | null {
  if (type === "leave") return { type };
  const p = asRecord(payload);
  const at = position(p.position);
  if (!at) return null;
  if (type === "over") return { type, position: at };
  const files = paths(p.paths);
  return files ? { type, paths: files, position: at } : null;
}

const TYPES: DragDropEvent["type"][] = ["enter", "over", "leave", "drop"];

export function onDragDrop(handler: (event: DragDropEvent) => void): Unlisten {
  const stops = TYPES.map((type) =>
    listen(`drag-drop://${type}`, (payload) => {
      const event = parseDragDrop(type, payload);
      if (event) handler(event);
    }),
  );
  return () => stops.forEach((stop) => stop());
}
