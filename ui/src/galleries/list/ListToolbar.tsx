// Search, sort and filters above the gallery list, with the status counts.
import { GALLERY_STATUSES, type GalleryStatus } from "../types";
import { GALLERY_SORTS, type GalleryFilters, type GalleryScope, type GallerySort } from "./arrange";

export interface ToolbarProps {
  search: string;
  onSearch: (text: string) => void;
  sort: GallerySort;
  onSort: (sort: GallerySort) => void;
  filters: GalleryFilters;
  onFilters: (f: GalleryFilters) => void;
  onClient: (client: string) => void;
  clients: { key: string; label: string }[];
  bookings: { id: string; label: string }[];
  counts: Record<GalleryStatus, number>;
  /** The mine/shared choice is hidden while another studio's workspace is active. */
  showScope: boolean;
}

const SCOPES: { id: GalleryScope; label: string }[] = [
  { id: "all", label: "Mine and shared" },
  { id: "mine", label: "My bookings" },
  { id: "shared", label: "Shared with me" },
];

export function ListToolbar(p: ToolbarProps) {
  const { filters: f } = p;
  const pick = <K extends keyof GalleryFilters>(k: K, v: GalleryFilters[K]) => p.onFilters({ ...f, [k]: v });
  return (
    <div className="gallery-toolbar">
      <div className="row wrap">
        <input
          type="search"
          className="gallery-search"
          placeholder="Search galleries"
          aria-label="Search galleries"
          value={p.search}
          onChange={(e) => p.onSearch(e.target.value)}
        />
        <select aria-label="Sort galleries" value={p.sort === "recent" ? "default" : p.sort} onChange={(e) => p.onSort(e.target.value as GallerySort)}>
          {GALLERY_SORTS.map((o) => (
            <option key={o.id} value={o.id}>
              {o.label}
            </option>
          ))}
        </select>
        {p.showScope && (
          <select aria-label="Whose bookings" value={f.scope} onChange={(e) => pick("scope", e.target.value as GalleryScope)}>
            {SCOPES.map((o) => (
              <option key={o.id} value={o.id}>
                {o.label}
              </option>
            ))}
          </select>
        )}
        <select aria-label="Client" value={f.client} onChange={(e) => p.onClient(e.target.value)}>
          <option value="">All clients</option>
          {p.clients.map((c) => (
            <option key={c.key} value={c.key}>
              {c.label}
            </option>
          ))}
        </select>
        <select aria-label="Booking" value={f.booking} onChange={(e) => pick("booking", e.target.value)}>
          <option value="">All bookings</option>
          {p.bookings.map((b) => (
            <option key={b.id} value={b.id}>
              {b.label}
            </option>
          ))}
        </select>
      </div>
      <div className="chips" role="group" aria-label="Status">
        <button type="button" className={`chip ${f.status === "" ? "on" : ""}`} aria-pressed={f.status === ""} onClick={() => pick("status", "")}>
          All
        </button>
        {GALLERY_STATUSES.map((st) => (
          <button
            key={st.id}
            type="button"
            className={`chip ${f.status === st.id ? "on" : ""}`}
            aria-pressed={f.status === st.id}
            onClick={() => pick("status", f.status === st.id ? "" : st.id)}
          >
            {st.label} <span className="chip-count">{p.counts[st.id]}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
