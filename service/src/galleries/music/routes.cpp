/*
 * Answers the music calls of a gallery over one shared MusicArea, which holds the track library,
 * the store of chosen music and the context. The gallery handlers begin with `reach`, so access is
 * settled before the input is read, and the two POST handlers ask for a permission on top. A
 * library track is heard in two steps: `preview` signs an address, and the public library route
 * checks that signature before it streams the file. The studio's own track goes from `presign`,
 * which chooses its storage key, through the upload to `adopt`, which accepts that key as
 * `trackId`.
 */
#include "galleries/music/routes.hpp"

#include <cctype>
#include <cmath>
#include <memory>

#include "galleries/gallery_access.hpp"
#include "galleries/galleries_store.hpp"
#include "galleries/gallery_answers.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "galleries/music/gallery_music.hpp"
#include "galleries/music/library.hpp"
#include "galleries/music/track_choice.hpp"
#include "objects/capabilities.hpp"
#include "objects/content_types.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"
#include "objects/routes.hpp"
#include "objects/storage_errors.hpp"

namespace pelgo::service {
namespace {

using music::GalleryMusic;
using music::LibraryTrack;

using music::kMaxTrackBytes;
// Used for library previews and for the stored tracks in the encore list.
constexpr std::int64_t kPreviewSeconds = 30 * 60;
constexpr std::int64_t kUploadSeconds = 60 * 60;
constexpr const char* kAudioTypes[] = {"audio/mpeg", "audio/mp4", "audio/aac", "audio/wav", "audio/ogg"};

struct MusicArea {
  MusicArea(Context& ctx)
      : ctx(ctx), library(ctx.options.data_dir / "music"), choices(ctx.galleries, ctx.clock) {}
  // Held by reference, so the context must outlive the routes that share this area.
  Context& ctx;
  music::MusicLibrary library;
  music::GalleryMusicStore choices;
};

// The gallery the call names, as `reach_gallery` decides.
ReachedGallery reach(Context& ctx, const Call& call, BookingNeed need = kSharedWith) {
  return reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"), need);
}

// The same text goes to the signer in `preview_address` and to the check in `serve_library_track`,
// so both must keep building it here.
std::string library_resource(const std::string& id) { return "music-library:" + id; }

std::string preview_address(Context& ctx, const LibraryTrack& t) {
  return capability_address(ctx, "/music/library/" + t.id, "GET", library_resource(t.id), kPreviewSeconds);
}

Json track_json(const LibraryTrack& t) {
  return {
      {"id", t.id}, {"name", t.name}, {"artistName", t.artist}, {"duration", t.duration}, {"moods", t.moods}};
}

void search(Call& call, MusicArea& area) {
  reach(area.ctx, call);
  std::string q = call.query("q").value_or("");
  // Trims spaces and tabs only. For "  jazz " `b` is 2 and `e` is 5, so `substr` takes 4
  // characters; a query of blanks alone has no `b` and becomes empty.
  auto b = q.find_first_not_of(" \t"), e = q.find_last_not_of(" \t");
  q = b == std::string::npos ? "" : q.substr(b, e - b + 1);
  if (q.size() > 100) throw HttpError(400, "'q' is longer than 100 characters");
  const PageRequest page = read_page(call, 20, 50);
  auto found =
      area.library.search(q, static_cast<std::size_t>(page.skip), static_cast<std::size_t>(page.limit));
  Json tracks = Json::array();
  for (const auto& t : found.tracks) tracks.push_back(track_json(t));
  // `has_more` adds the tracks really returned to the skip: with a total of 45, skip 20 and 20
  // tracks give 40, so there is more, while skip 40 and the last 5 give 45 and end the list.
  reply_json(call.res, 200,
             {{"tracks", tracks},
              {"total", found.total},
              {"has_more", static_cast<std::size_t>(page.skip) + found.tracks.size() < found.total}});
}

void preview(Call& call, MusicArea& area) {
  reach(area.ctx, call);
  // Looked up before signing, so an unknown track gets its 404 here and not an address that fails
  // later.
  auto t = area.library.find(call.param("trackId"));
  if (!t) throw HttpError(404, "Track not found");
  reply_json(call.res, 200, {{"url", preview_address(area.ctx, *t)}});
}

void serve_library_track(Call& call, MusicArea& area) {
  const std::string& id = call.param("trackId");
  set_sandbox_headers(call.res);
  // The signature stands in for a signed-in user, so it is checked before the track is looked up.
  // A failed check only returns, leaving the response to `authorise_presigned`.
  if (!authorise_presigned(call, area.ctx, "GET", library_resource(id))) return;
  auto t = area.library.find(id);
  if (!t) return reply_storage_error(call.res, {404, "NoSuchKey", "The specified track does not exist"});
  // A file gone from disk by now sets `ec`, and the call answers 404 as for an unknown track
  // instead of throwing.
  std::error_code ec;
  const auto size = std::filesystem::file_size(t->file, ec);
  const auto mtime = std::filesystem::last_write_time(t->file, ec).time_since_epoch().count();
  if (ec) return reply_storage_error(call.res, {404, "NoSuchKey", "The specified track does not exist"});
  // The third field is the first 32 hex digits of a hash over id, size and modification time, so
  // it follows a replaced file without the audio being read.
  ObjectInfo info{id, size,
                  crypto::hex(crypto::sha256(id + ":" + std::to_string(size) + ":" + std::to_string(mtime)))
                      .substr(0, 32),
                  t->content_type, t->file};
  stream_object(call.req, call.res, info);
}

void encore(Call& call, MusicArea& area) {
  ReachedGallery r = reach(area.ctx, call);
  Json tracks = Json::array();
  for (const GalleryMusic& m : area.choices.used_elsewhere(r.booking.owner_id, r.gallery.id)) {
    Json j = {{"id", m.track_id},
              {"name", m.track_name},
              {"artistName", m.artist},
              {"duration", m.duration},
              {"source", m.source}};
    // A stored track gets a freshly signed address behind the base URL, a linked one keeps its own
    // address, and a row with neither carries no `audioUrl`.
    if (m.storage_key) {
      j["storageKey"] = *m.storage_key;
      j["audioUrl"] = area.ctx.base_url() + area.ctx.presigned.sign("GET", *m.storage_key, kPreviewSeconds);
    } else if (m.url) {
      j["audioUrl"] = *m.url;
    }
    tracks.push_back(std::move(j));
  }
  reply_json(call.res, 200, {{"tracks", tracks}});
}

bool is_audio_type(const std::string& type) {
  // Compares the whole string, case included: `audio/ogg` passes, `audio/ogg; codecs=opus` does
  // not.
  for (const char* t : kAudioTypes)
    if (type == t) return true;
  return false;
}

// Keeps the upload's name readable inside a storage key.
std::string key_safe_name(const std::string& name) {
  std::string out;
  // `isalnum` needs a non-negative value, hence the unsigned byte. `My song.mp3` becomes
  // `My_song.mp3`, and a slash is replaced too, which keeps the name a single segment of the key.
  for (unsigned char c : name.substr(0, 120)) {
    bool ok = std::isalnum(c) || c == '.' || c == '-' || c == '_';
    out += ok ? static_cast<char>(c) : '_';
  }
  // An empty name becomes `track` and `.mp3` becomes `track.mp3`, so the segment is never empty
  // and never starts with a dot.
  return out.empty() || out.front() == '.' ? "track" + out : out;
}

void presign(Call& call, MusicArea& area) {
  ReachedGallery r = reach(area.ctx, call, holding("canManageEvents"));
  const Json body = call.json();
  const std::string name = fields::required_string(body, "fileName");
  const std::string type = fields::required_string(body, "contentType");
  auto size = fields::optional_integer(body, "size");
  if (name.empty() || name.size() > 255) throw HttpError(400, "'fileName' must be 1 to 255 characters");
  // The sign is checked before the cast below, where a negative size would turn into a huge one
  // and be answered as too large.
  if (!size || *size <= 0) throw HttpError(400, "'size' must be a number of bytes above 0");
  // This is the size the client announces; `uploaded_track` measures the stored object when the
  // track is adopted.
  if (static_cast<std::uint64_t>(*size) > kMaxTrackBytes)
    throw HttpError(413, "Track must be under 20MB", "track_too_large", {{"max", kMaxTrackBytes}});
  if (!is_audio_type(type))
    throw HttpError(400, "Upload an MP3, M4A, AAC, WAV or OGG file", "unsupported_type");
  // The new id keeps two uploads of the same file name apart. The key belongs to the booking's
  // owner, not to the caller, and `uploaded_track` later demands that same owner.
  const std::string key = account_key(r.booking.owner_id, "music/" + new_id() + "/" + key_safe_name(name));
  reply_json(call.res, 200,
             {{"storageKey", key},
              {"presignedUrl", area.ctx.base_url() + area.ctx.presigned.sign("PUT", key, kUploadSeconds)}});
}

void adopt(Call& call, MusicArea& area) {
  ReachedGallery r = reach(area.ctx, call, holding("canManageEvents"));
  const Json body = call.json();
  const std::string track_id = fields::required_string(body, "trackId");
  if (track_id.empty() || track_id.size() > 1024)
    throw HttpError(400, "'trackId' must be 1 to 1024 characters");
  auto name = fields::optional_string(body, "trackName");
  if (name && name->size() > 300) throw HttpError(400, "'trackName' is longer than 300 characters");
  // Both times are parsed before `chosen_track` runs, so a malformed number is refused before a
  // library track is copied into storage.
  auto start = music::seconds_field(body, "music_start_seconds");
  auto end = music::seconds_field(body, "music_end_seconds");

  GalleryMusic m = music::chosen_track(area.ctx, area.library, r.gallery.id, r.booking.owner_id, track_id);
  if (name && !name->empty()) m.track_name = *name;
  // Has to follow `chosen_track`, because the end is weighed against the duration found there.
  music::keep_playing_times(m, start, end);
  area.choices.set(m);
  // `r.gallery` was loaded before the music was set, so the gallery is read again for the reply.
  reply_json(
      call.res, 200,
      gallery_detail_json(area.ctx, *area.ctx.galleries.gallery(r.gallery.id), r.booking, r.access.owner));
}

}  // namespace

void register_music_routes(Router& router, Context& ctx) {
  // Each handler captures the shared pointer by value, which keeps the one area alive as long as
  // the routes.
  auto area = std::make_shared<MusicArea>(ctx);
  router.get("/selections/{id}/music/search", [area](Call& call) { search(call, *area); });
  router.get("/selections/{id}/music/preview/{trackId}", [area](Call& call) { preview(call, *area); });
  router.get("/selections/{id}/music/encore", [area](Call& call) { encore(call, *area); });
  router.post("/selections/{id}/music/presign", [area](Call& call) { presign(call, *area); });
  router.post("/selections/{id}/music/adopt", [area](Call& call) { adopt(call, *area); });
  router.get("/music/library/{trackId}", [area](Call& call) { serve_library_track(call, *area); },
             {.access = Access::Public});
}

}  // namespace pelgo::service
