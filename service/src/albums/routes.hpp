#pragma once
// The photobook rows ("/albums", "/bookings/{id}/albums…", "/bookings/{id}/albums/{albumId}/…"):
// albums and their drafts, versions and publishing; the photo list, analysis and
// auto-selection; generation jobs. Reading needs the booking's "canViewGallery", changing
// "canManageEvents" (owners have both).
#include <memory>

#include "http/router.hpp"

namespace pelgo::service {
struct Context;
}

namespace pelgo::service::albums {

class AlbumWork;

// The routes share the module's state; its background threads end with the router.
void register_album_routes(Router& router, Context& ctx);

// The parts, each registered by register_album_routes.
void register_album_record_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_photo_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_generation_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_proofing_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_review_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_itinerary_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_style_routes(Router& router, const std::shared_ptr<AlbumWork>& work);
void register_album_music_routes(Router& router, const std::shared_ptr<AlbumWork>& work);

}  // namespace pelgo::service::albums
