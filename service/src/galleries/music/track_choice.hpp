#pragma once
// Turning what the studio chose into the gallery's music: a library track (copied into the
// studio's storage once), the studio's own uploaded track by its storage key, or the music
// keys of a design change. Every refusal is an HttpError naming the field or the limit.
#include <cstdint>
#include <optional>
#include <string>

#include "http/router.hpp"
#include "galleries/music/gallery_music.hpp"
#include "galleries/music/library.hpp"

namespace pelgo::service {
struct Context;
}

namespace pelgo::service::music {

inline constexpr std::uint64_t kMaxTrackBytes = 20ull << 20;

// A library track id or the studio's uploaded storage key, as `gallery_id` would play it.
GalleryMusic chosen_track(Context& ctx, MusicLibrary& library, const std::string& gallery_id,
                          const std::string& owner_id, const std::string& track_id);

// The music keys of a design change with a non-null `music_source`: "upload" with
// `music_storage_key` (the studio's own audio object) or "link" with an http(s) `music_url`;
// `music_track_name`, `music_track_id`, `music_start_seconds` and `music_end_seconds` optional.
GalleryMusic design_music(Context& ctx, const std::string& gallery_id, const std::string& owner_id,
                          const Json& body);

// A time in seconds of `key` (0 to 86400), nothing when absent or null; 400 otherwise.
std::optional<double> seconds_field(const Json& body, const char* key);

// Keeps only times that change playback (a start after 0, an end before the track's end) and
// refuses an end that is not after the start.
void keep_playing_times(GalleryMusic& m, std::optional<double> start, std::optional<double> end);

// Where a listener fetches the gallery's audio: a short-lived address (path and query) of the
// stored track, or the studio's link.
std::string play_address(Context& ctx, const GalleryMusic& m, std::int64_t ttl_seconds);

}  // namespace pelgo::service::music
