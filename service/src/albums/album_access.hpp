#pragma once
// Who may do what with a photobook: the booking decides (reading needs "canViewGallery",
// changing "canManageEvents"; the studio has both), then the album must be that booking's.
#include "albums/album_store.hpp"
#include "bookings/booking_access.hpp"
#include "http/router.hpp"

namespace pelgo::service::albums {

class AlbumWork;

inline constexpr BookingNeed kReadAlbums = holding("canViewGallery");
inline constexpr BookingNeed kChangeAlbums = holding("canManageEvents");

struct ReachedAlbum {
  BookingAccess access;
  AlbumRow album;
};

// The album of the route's `{id}` booking and `{albumId}`: as `reach_booking` for the booking
// (404, 403), then 404 "Album not found" for an album that is not the booking's.
ReachedAlbum reach_album(AlbumWork& work, const Call& call, BookingNeed need);

}  // namespace pelgo::service::albums
