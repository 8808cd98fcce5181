// The line under the gallery's title that says what the current view holds.
import type { Gallery } from "../../service/endpoints/galleries";
import { s } from "../../lib/plural";
import { clientHasPicked, pickTest } from "../../service/galleryPicks";
import { type GridView } from "./gridViews";

export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB", "TB"];
  let v = bytes / 1024;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024;
    i += 1;
  }
  return `${v.toFixed(v >= 100 ? 0 : 1)} ${units[i]}`;
}

/** "{date} at {time}" in the machine's locale; null for an unreadable time. */
export function deliveredAt(iso: string | null | undefined): string | null {
  const t = iso ? new Date(iso) : null;
  if (!t || Number.isNaN(t.getTime())) return null;
  const date = t.toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" });
  const time = t.toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  return `${date} at ${time}`;
}

function finalsSummary(g: Gallery): string {
  const n = g.edited_files?.length || g.total_files_delivered || 0;
  if (n === 0) return "No edits yet";
  const size = g.total_file_size ? ` · ${formatBytes(g.total_file_size)}` : "";
  if (g.selection_status === "delivered") {
    const when = deliveredAt(g.delivered_at);
    return `${n} file${s(n)}${size} · Delivered${when ? ` ${when}` : ""}`;
  }
  if (g.selection_status === "edited") return `${n} file${s(n)} edited${size} · Ready to publish`;
  return `${n} file${s(n)} edited`;
}

export function summaryLine(g: Gallery, view: GridView): string {
  if (view === "edited") return finalsSummary(g);
  const files = g.files ?? [];
  const picked = files.length > 0 ? files.filter(pickTest(g)).length : (g.selected_count ?? 0);
  if (view === "selected") return picked === 0 ? "Nothing selected yet" : `${picked} selected`;
  const total = files.length || g.total_photos || 0;
  if (g.selection_status === "edited" || g.selection_status === "delivered") {
    return total === 0 ? "No photos" : `${total} photo${s(total)}`;
  }
  if (total === 0) return "No photos yet";
  if (!clientHasPicked(g)) return `${total} photo${s(total)} · Waiting for selection`;
  const limit = g.selection_limit ? ` · limit ${g.selection_limit}` : "";
  return `${picked} of ${total} selected${limit}`;
}
