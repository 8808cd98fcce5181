#pragma once
// The published album on the client site, "/b/{code}/albums/{albumId}": its cover and
// spreads as a book to flip through (one spread a screen, swiped or scrolled), where the
// client comments on the cover, a spread or one photo, and approves the album or asks for
// changes (POST ".../comments" and ".../approval", JSON like the gallery pages' actions, so a
// form on another site cannot send them). Only a published album of the booking the code
// names is shown; anything else is "not found".
#include <memory>

#include "http/router.hpp"

namespace pelgo::service::albums {

class AlbumWork;

void register_album_share_page(Router& router, const std::shared_ptr<AlbumWork>& work);

}  // namespace pelgo::service::albums
