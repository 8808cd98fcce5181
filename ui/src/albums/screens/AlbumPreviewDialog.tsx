// A photobook's cover and photos at a glance, with the way into its editor or a fresh start.
import { useState } from "react";
import { Dialog } from "../../components/Dialog";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { getAlbumDraft, type AlbumSummary, type GeneratedAlbum, type GeneratedPhoto } from "../../service/endpoints/albums";
import { imageUrl } from "../../service/images";

/** The cover first, then every photo in the album's order, else in the photos' order. */
export function previewPhotos(draft: GeneratedAlbum): { cover: GeneratedPhoto | undefined; photos: GeneratedPhoto[] } {
  const byId = new Map(draft.photos.map((p) => [p.id, p]));
  const coverId = draft.album.cover?.photo_id ?? draft.album.cover_photo_id;
  const order = draft.album.photo_order?.length ? draft.album.photo_order : draft.photos.map((p) => p.id);
  return { cover: coverId ? byId.get(coverId) : undefined, photos: order.flatMap((id) => byId.get(id) ?? []) };
}

const thumb = (p: GeneratedPhoto) => imageUrl(p.proof_storage_key ?? p.storage_key) ?? undefined;

export function AlbumPreviewDialog({
  album,
  onClose,
  onOpenEditor,
  onRegenerate,
}: {
  album: AlbumSummary;
  onClose: () => void;
  /** Resolves once the editor window opened (or failed to). */
  onOpenEditor: () => Promise<void>;
  onRegenerate: () => void;
}) {
  const draft = useServiceData(cacheKeys.albumDraft(album.album_id), () => getAlbumDraft(album.booking_id, album.album_id));
  const [opening, setOpening] = useState(false);
  const shown = draft.data ? previewPhotos(draft.data) : null;
  const open = async () => {
    setOpening(true);
    try {
      await onOpenEditor();
    } finally {
      setOpening(false);
    }
  };
  return (
    <Dialog
      open
      variant="wide"
      onOpenChange={(o) => !o && onClose()}
      title={album.source_label || "Photobook"}
      description={[album.client_name, album.booking_name].filter(Boolean).join(" · ")}
    >
      <div className="album-preview" data-testid="album-preview">
        {draft.loading ? (
          <p className="muted">Loading this album's photos…</p>
        ) : draft.error && !draft.data ? (
          <p className="error">{draft.error.message}</p>
        ) : !shown ? (
          <div className="notice">
            <p>This album's photos are no longer available.</p>
            <p className="muted">You can regenerate this photobook from its original collections instead.</p>
          </div>
        ) : (
          <>
            {shown.cover && (
              <figure className="album-preview-cover">
                <img src={thumb(shown.cover)} alt={shown.cover.file_name ?? "Cover"} />
                <figcaption>Cover</figcaption>
              </figure>
            )}
            <ul className="album-preview-photos">
              {shown.photos.map((p) => (
                <li key={p.id}>
                  <img src={thumb(p)} alt={p.file_name ?? ""} loading="lazy" />
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
      <div className="dialog-actions">
        <button type="button" className="btn ghost" onClick={onClose}>
          Close
        </button>
        <button type="button" className="btn" onClick={onRegenerate}>
          Regenerate
        </button>
        {shown && (
          <button type="button" className="btn primary" disabled={opening} onClick={() => void open()}>
            {opening ? "Opening…" : "Open editor"}
          </button>
        )}
      </div>
    </Dialog>
  );
}
