#pragma once
// The music chosen for an album's slideshow and shared book:
//   {track_id (a library track) or url (an http(s) link), title (1 to 200 characters),
//    artist?, start_s (0 to 86400, default 0), end_s? (after start_s), volume? (0 to 1)}.
// The track id is kept as given: the library decides when it is played.
#include <nlohmann/json.hpp>

namespace pelgo::service::albums {

// The checked choice; throws HttpError 400 naming the field.
nlohmann::json checked_music(const nlohmann::json& body);

}  // namespace pelgo::service::albums
