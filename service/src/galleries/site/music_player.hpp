#pragma once
// The gallery's background music on the client site: an audio element that plays between
// the chosen start and end and starts over at the start, and a button to pause and resume it;
// its script is assets/music_player.js (gallery_assets.hpp). Browsers refuse to start sound
// before the visitor has done anything: then the music starts with the first click, tap or key
// press.
#include <optional>
#include <string>

namespace pelgo::service {

struct SiteMusic {
  std::string src;  // a path on this service, or the studio's http(s) link
  std::optional<double> start_seconds, end_seconds;
};

// The audio element and its button, for the page's header bar.
std::string music_player_html(const SiteMusic& music);
// The origin a linked track plays from (for the page's media-src), "" for a path of this service.
std::string music_origin(const SiteMusic& music);

}  // namespace pelgo::service
