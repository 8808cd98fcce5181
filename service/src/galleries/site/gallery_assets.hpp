#pragma once
// The style sheet and the scripts of the client gallery pages, files in assets/ built into the
// service and inlined into each page under the page's CSP nonce. The style reads the design
// from CSS custom properties (gallery_design.hpp); the scripts read their settings from data
// attributes of <body> and of the music player's elements.
#include <string_view>

namespace pelgo::service {

std::string_view gallery_site_css();
std::string_view gallery_site_script();
// The music player's script (music_player.hpp), to run after its elements.
std::string_view music_player_script();

}  // namespace pelgo::service
