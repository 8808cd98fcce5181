/*
 * Resolves the route's booking before its album, so a caller refused at the booking learns nothing
 * about the album.
 */
#include "albums/album_access.hpp"

#include "albums/album_work.hpp"
#include "core/context.hpp"

namespace pelgo::service::albums {

ReachedAlbum reach_album(AlbumWork& work, const Call& call, BookingNeed need) {
  BookingAccess access = reach_booking(work.ctx.db, call.principal().user_id, call.param("id"), need);
  // Searched within the booking, so another booking's album id also answers 404.
  auto album = work.albums.find(access.booking_id, call.param("albumId"));
  if (!album) throw HttpError(404, "Album not found");
  return {std::move(access), std::move(*album)};
}

}  // namespace pelgo::service::albums
