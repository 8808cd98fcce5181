#pragma once
// The HTML of the client gallery site: a gallery as the client sees it (cover, collections,
// grid of photos and videos through the image host and video delivery, picking, likes,
// notes, downloads) and the plain notice pages (not found, not published). Every value is
// escaped with escape_html; style and script run under the page's nonce.
#include <string>
#include <vector>

#include "galleries/galleries_store.hpp"
#include "galleries/site/music_player.hpp"

namespace pelgo::service {

enum class GalleryMode { Proofs, Finals, Extra };

struct GalleryPage {
  BookingRef booking;
  std::string studio_name;
  std::vector<GalleryRecord> collections;  // the booking's galleries, for the navigation
  GalleryRecord gallery;
  GalleryMode mode = GalleryMode::Proofs;
  std::vector<GalleryFileRecord> files;  // the files of the mode, in order
  std::optional<std::string> cover_key;  // image storage key of the cover
  std::optional<SiteMusic> music;
  std::string nonce;
};

std::string render_gallery_page(const GalleryPage& page);
std::string render_notice_page(const std::string& title, const std::string& message,
                               const std::string& nonce);

// The page's Content-Security-Policy: only this origin (and `media_origin` for a linked music
// track), and only style and script carrying `nonce`.
std::string gallery_page_csp(const std::string& nonce, const std::string& media_origin = {});

// Addresses a page uses for a file (relative to the service, which hosts images and videos).
std::string grid_image_address(const GalleryFileRecord& file);
std::string cover_image_address(const std::string& storage_key);

}  // namespace pelgo::service
