// A booking's photobooks: preview, open in the editor, stop sharing, delete.
import { useState } from "react";
import "./albums.css";
import { Confirm } from "../../components/Dialog";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { cacheKeys, invalidateAlbumLists } from "../../service/cache";
import { useMutation } from "../../service/data/useMutation";
import { useServiceData } from "../../service/data/useServiceData";
import { deleteAlbum, listBookingAlbums, unpublishAlbum, type AlbumSummary } from "../../service/endpoints/albums";
import { imageUrl } from "../../service/images";
import { section } from "../../shell/navigation/routes";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import { useToast } from "../../lib/toast";
import { openServerDraft } from "../history";
import { seedNextSetup } from "../setup/setupSeed";
import { AlbumPreviewDialog } from "./AlbumPreviewDialog";
import { relativeTime } from "./relativeTime";
import { albumSizeLabel } from "./sizeLabel";

export function BookingPhotobooks({ bookingId }: { bookingId: string }) {
  const key = cacheKeys.bookingAlbums(bookingId);
  const albums = useServiceData(key, () => listBookingAlbums(bookingId));
  const mutate = useMutation();
  const toast = useToast();
  const { navigate } = useNavigation();
  const [previewing, setPreviewing] = useState<AlbumSummary | null>(null);
  const [deleting, setDeleting] = useState<AlbumSummary | null>(null);

  const openEditor = async (a: AlbumSummary) => {
    const opened = await openServerDraft(bookingId, a.album_id, a.client_name).catch((e: unknown) => {
      console.warn("Opening the photobook failed:", e);
      return false;
    });
    toast(opened ? "Album editor opened" : "Could not open this album's editor", opened ? "success" : "error");
    if (opened) setPreviewing(null);
  };
  const regenerate = (a: AlbumSummary) => {
    toast("Starting a new photobook from the same collections", "info");
    setPreviewing(null);
    seedNextSetup({ bookingId, sourceEventIds: a.source_event_ids });
    navigate(section("album", { bookingId }));
  };
  const unpublish = async (a: AlbumSummary) => {
    const done = await mutate<AlbumSummary[], unknown>({
      key,
      optimistic: (list) => (list ?? []).map((x) => (x.album_id === a.album_id ? { ...x, published: false } : x)),
      send: () => unpublishAlbum(bookingId, a.album_id),
      invalidate: () => invalidateAlbumLists(bookingId),
      failure: "Failed to unpublish photobook",
    });
    if (done.ok) toast("Photobook unpublished", "success");
  };
  const remove = async (a: AlbumSummary) => {
    await mutate<AlbumSummary[], void>({
      key,
      optimistic: (list) => (list ?? []).filter((x) => x.album_id !== a.album_id),
      send: () => deleteAlbum(bookingId, a.album_id),
      invalidate: () => invalidateAlbumLists(bookingId),
      failure: "Failed to delete photobook",
    });
  };

  const list = albums.data ?? [];
  return (
    <section className="booking-photobooks" data-testid="booking-photobooks">
      <div className="row">
        <h3>Photobooks</h3>
        <button
          type="button"
          className="btn"
          onClick={() => {
            seedNextSetup({ bookingId });
            navigate(section("album", { bookingId }));
          }}
        >
          New photobook
        </button>
      </div>
      {albums.loading ? (
        <LoadingState />
      ) : albums.error && !albums.data ? (
        <ErrorState error={albums.error} onRetry={albums.reload} />
      ) : list.length === 0 ? (
        <EmptyState title="No photobooks yet." />
      ) : (
        <ul className="album-history-list">
          {list.map((a) => (
            <li key={a.album_id} className="album-history-row" data-testid="booking-photobook">
              <span className="album-cover">
                {a.cover_photo_url && <img src={imageUrl(a.cover_photo_url) ?? undefined} alt="" style={{ objectPosition: a.cover_object_position }} />}
              </span>
              <span className="album-card-text">
                <strong>{a.source_label || "Photobook"}</strong>
                <span className="muted">
                  {albumSizeLabel(a.album_size)}
                  {a.updated_at && ` · ${relativeTime(new Date(a.updated_at))}`}
                </span>
              </span>
              <span className={`badge ${a.published ? "success" : ""}`}>{a.published ? "Published" : "Draft"}</span>
              <button type="button" className="btn" onClick={() => setPreviewing(a)}>
                Preview
              </button>
              <button type="button" className="btn" onClick={() => void openEditor(a)}>
                Open editor
              </button>
              {a.published && (
                <button type="button" className="btn ghost" onClick={() => void unpublish(a)}>
                  Unpublish
                </button>
              )}
              <button type="button" className="btn ghost" aria-label={`Delete ${a.source_label || "Photobook"}`} onClick={() => setDeleting(a)}>
                Delete
              </button>
            </li>
          ))}
        </ul>
      )}
      {previewing && (
        <AlbumPreviewDialog
          album={previewing}
          onClose={() => setPreviewing(null)}
          onOpenEditor={() => openEditor(previewing)}
          onRegenerate={() => regenerate(previewing)}
        />
      )}
      <Confirm
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete this photobook?"
        message="Its layout, versions and share link are removed. The photos stay in their galleries."
        confirmLabel="Delete"
        danger
        onConfirm={() => {
          if (deleting) void remove(deleting);
        }}
      />
    </section>
  );
}
