// Every album of the studio, newest first, filtered by name, status and booking.
import { useState } from "react";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { listAllAlbums, type AlbumSummary } from "../../service/endpoints/albums";
import { imageUrl } from "../../service/images";
import { relativeTime } from "./relativeTime";
import { albumSizeLabel } from "./sizeLabel";

type StatusFilter = "" | "draft" | "published";

const PAGE = 100;

export function AlbumList({ bookingId, onOpen }: { bookingId?: string; onOpen: (album: AlbumSummary) => void }) {
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState<StatusFilter>("");
  const list = useServiceData(cacheKeys.albumList(search, status, bookingId ?? ""), () =>
    listAllAlbums({ search, status: status || undefined, bookingId, limit: PAGE, skip: 0 }),
  );
  const items = list.data?.items ?? [];
  return (
    <div className="album-list" data-testid="album-list">
      <div className="toolbar">
        <input type="search" aria-label="Search albums" placeholder="Search by client or booking" value={search} onChange={(e) => setSearch(e.target.value)} />
        <select aria-label="Status" value={status} onChange={(e) => setStatus(e.target.value as StatusFilter)}>
          <option value="">All albums</option>
          <option value="draft">Drafts</option>
          <option value="published">Published</option>
        </select>
        {list.data && (
          <span className="muted">
            {list.data.total} album{list.data.total === 1 ? "" : "s"}
          </span>
        )}
      </div>
      {list.loading ? (
        <LoadingState />
      ) : list.error && !list.data ? (
        <ErrorState error={list.error} onRetry={list.reload} />
      ) : items.length === 0 ? (
        <EmptyState title={search || status ? "No albums match." : "No albums yet."} />
      ) : (
        <ul className="album-cards">
          {items.map((a) => (
            <li key={a.album_id}>
              <button type="button" className="album-card" onClick={() => onOpen(a)}>
                <span className="album-cover">
                  {a.cover_photo_url && <img src={imageUrl(a.cover_photo_url) ?? undefined} alt="" style={{ objectPosition: a.cover_object_position }} />}
                </span>
                <span className="album-card-text">
                  <strong>{a.source_label || "Photobook"}</strong>
                  <span>{[a.client_name, a.booking_name].filter(Boolean).join(" · ")}</span>
                  <span className="muted">
                    {albumSizeLabel(a.album_size)}
                    {a.updated_at && ` · ${relativeTime(new Date(a.updated_at))}`}
                  </span>
                </span>
                <span className={`badge ${a.published ? "success" : ""}`}>{a.published ? "Published" : "Draft"}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
