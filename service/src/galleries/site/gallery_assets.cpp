/*
 * Looks up the gallery pages' style sheet and two scripts by path in a generated table of embedded
 * files, so each call returns a view of built-in text.
 */
#include "galleries/site/gallery_assets.hpp"

#include "http/html_assets.hpp"

namespace pelgo::embedded {
const pelgo::service::EmbeddedFiles& gallery_site_table();  // galleries/site/assets, generated
}

namespace pelgo::service {

std::string_view gallery_site_css() { return embedded_file(embedded::gallery_site_table(), "/gallery.css"); }
std::string_view gallery_site_script() {
  return embedded_file(embedded::gallery_site_table(), "/gallery.js");
}
std::string_view music_player_script() {
  return embedded_file(embedded::gallery_site_table(), "/music_player.js");
}

}  // namespace pelgo::service
