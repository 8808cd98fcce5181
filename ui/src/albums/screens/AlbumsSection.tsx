// The Photo Album section: the album list, or the picker of the album its route names.
import { useCallback } from "react";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { listBookingAlbums, type AlbumSummary } from "../../service/endpoints/albums";
import { section, type RouteTo } from "../../shell/navigation/routes";
import { useNavigation } from "../../shell/navigation/NavigationProvider";
import { AlbumList } from "./AlbumList";
import { AlbumPicker } from "./AlbumPicker";

function OpenAlbum({ bookingId, albumId }: { bookingId: string; albumId: string }) {
  const albums = useServiceData(cacheKeys.bookingAlbums(bookingId), () => listBookingAlbums(bookingId));
  const summary = albums.data?.find((a) => a.album_id === albumId);
  return (
    <>
      <div className="toolbar">
        <h1>{summary?.source_label || "Photobook"}</h1>
        {summary && <span className="muted">{[summary.client_name, summary.booking_name].filter(Boolean).join(" · ")}</span>}
      </div>
      <AlbumPicker key={albumId} bookingId={bookingId} albumId={albumId} size={summary?.album_size} />
    </>
  );
}

export function AlbumsSection({ route }: { route: RouteTo<"album"> }) {
  const { navigate } = useNavigation();
  const open = useCallback((a: AlbumSummary) => navigate(section("album", { bookingId: a.booking_id, albumId: a.album_id })), [navigate]);
  const { albumId, bookingId } = route;
  return (
    <div className="albums" data-testid="section-album">
      {albumId && bookingId ? (
        <>
          <button type="button" className="link" onClick={() => navigate(section("album"))}>← Albums</button>
          <OpenAlbum bookingId={bookingId} albumId={albumId} />
        </>
      ) : (
        <>
          <div className="toolbar">
            <h1>Photo Album</h1>
          </div>
          <AlbumList bookingId={bookingId} onOpen={open} />
        </>
      )}
    </div>
  );
}
