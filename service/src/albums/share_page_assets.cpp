/*
 * Looks up the shared album page's style sheet and script by path in a generated table, and
 * returns views of the text, not copies.
 */
#include "albums/share_page_assets.hpp"

#include "http/html_assets.hpp"

namespace pelgo::embedded {
const pelgo::service::EmbeddedFiles& album_share_table();  // albums/assets, generated
}

namespace pelgo::service::albums {

std::string_view share_page_css() { return embedded_file(embedded::album_share_table(), "/share_page.css"); }
std::string_view share_page_script() {
  return embedded_file(embedded::album_share_table(), "/share_page.js");
}

}  // namespace pelgo::service::albums
