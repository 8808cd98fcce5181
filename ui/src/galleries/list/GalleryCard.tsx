// One booking in the gallery list: cover, booking and client, and its collections to open.
import { s } from "../../lib/plural";
import { resizedUrl, SIZES } from "../../service/galleryImages";
import { statusLabel, type GalleryListEntry } from "../types";
import type { BookingCard } from "./arrange";

export const CARD_HEIGHT = 132;

function bookingDate(date: string | undefined): string | null {
  if (!date) return null;
  const d = new Date(`${date.slice(0, 10)}T00:00:00`);
  return Number.isNaN(d.getTime()) ? null : d.toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" });
}

function photosLabel(e: GalleryListEntry): string {
  const n = e.total_photos ?? 0;
  if (e.status === "ready" || e.status === "pending") return `${e.selected_count ?? 0} of ${n} selected`;
  return `${n} photo${s(n)}`;
}

export function GalleryCard({ card, unviewed, onOpen }: { card: BookingCard; unviewed: ReadonlySet<string>; onOpen: (galleryId: string) => void }) {
  const b = card.group.booking;
  const cover = resizedUrl(card.coverKey, SIZES.small);
  const title = b.name?.trim() || b.client_name?.trim() || "Untitled booking";
  const date = bookingDate(b.date);
  const hasNew = card.galleries.some((g) => unviewed.has(g.id));
  return (
    <article className={`card gallery-card ${hasNew ? "has-new" : ""}`} aria-label={title} style={{ height: CARD_HEIGHT - 10 }}>
      <button type="button" className="gallery-cover" tabIndex={-1} aria-hidden="true" onClick={() => card.primary && onOpen(card.primary.id)}>
        {cover ? <img src={cover} alt="" loading="lazy" decoding="async" /> : <span>{title.slice(0, 1).toUpperCase()}</span>}
      </button>
      <div className="gallery-card-body">
        <div className="gallery-card-head">
          <strong className="gallery-card-title">{title}</strong>
          {date && <span className="muted small">{date}</span>}
          {b.booking_code && <span className="muted small">{b.booking_code}</span>}
          <span className="muted small">{card.collectionsLabel}</span>
        </div>
        <div className="row small">
          {b.client_avatar_url && <img className="avatar tiny" src={b.client_avatar_url} alt="" loading="lazy" />}
          {b.client_name && b.name && <span>{b.client_name}</span>}
          {card.sharedBy && <span className="pill">{card.sharedBy}</span>}
        </div>
        <ul className="gallery-collections" aria-label={`Collections of ${title}`}>
          {card.galleries.map((g) => (
            <li key={g.id}>
              <button type="button" className="collection-chip" data-status={g.status} onClick={() => onOpen(g.id)}>
                <span className="gl-dot" aria-hidden="true" />
                <span className="gl-chip-name">{g.name?.trim() || "Untitled gallery"}</span>
                <span className="muted">{statusLabel(g.status)}</span>
                <span className="muted">{photosLabel(g)}</span>
                {unviewed.has(g.id) && <span className="pill new-mark">New</span>}
              </button>
            </li>
          ))}
        </ul>
      </div>
    </article>
  );
}
