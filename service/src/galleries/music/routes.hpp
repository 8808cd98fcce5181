#pragma once
// The gallery music rows: search and preview of the library, the studio's "encore" list,
// upload addresses for the studio's own track, and adopting a track as the gallery's music.
//   GET  /selections/{id}/music/search?q=&limit=&skip=  → {tracks, total, has_more}
//   GET  /selections/{id}/music/preview/{trackId}       → {url}  (short-lived, ranged GET)
//   GET  /selections/{id}/music/encore                  → {tracks}
//   POST /selections/{id}/music/presign {fileName, contentType, size} → {storageKey, presignedUrl}
//   POST /selections/{id}/music/adopt {trackId, trackName?, music_start_seconds?, music_end_seconds?}
//        → the gallery's detail; `trackId` is a library track or the studio's uploaded storage key.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_music_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
