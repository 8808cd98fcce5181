/*
 * Turns a request's choice of music into a checked GalleryMusic that the caller has still to save.
 * `chosen_track` tries the id in the library and falls back to `uploaded_track`, while
 * `design_music` goes by the source named in the body, so an uploaded key meets the same checks
 * either way. Playing times come last, through `keep_playing_times`, because they depend on the
 * duration found before.
 */
#include "galleries/music/track_choice.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "galleries/music/vorbis_file.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service::music {
namespace {

std::optional<std::string> bounded_text(const Json& body, const char* key, std::size_t max) {
  auto v = fields::optional_string(body, key);
  if (v && v->size() > max)
    throw HttpError(400, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
  return v;
}

// An absolute http(s) address with a host and nothing that could break out of an attribute
// or a policy directive.
bool is_link(const std::string& url) {
  const bool https = url.rfind("https://", 0) == 0, http = url.rfind("http://", 0) == 0;
  if (!https && !http) return false;
  const std::size_t host = https ? 8 : 7;
  if (url.size() <= host || url[host] == '/') return false;
  // Bytes from 0x7f up are refused as well, so an international address must arrive in its ASCII
  // form.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == ';' ||
        c == ',')
      return false;
  return true;
}

GalleryMusic uploaded_track(Context& ctx, const std::string& gallery_id, const std::string& owner_id,
                            const std::string& key) {
  // Form and owner of the key are tested before storage is asked. A malformed key, another owner's
  // key and a missing object all end in the same 404, which does not tell them apart.
  auto info = is_valid_key(key) && owner_of_key(key) == owner_id ? ctx.objects.stat(key) : std::nullopt;
  if (!info) throw HttpError(404, "Track not found");
  // Size and type are now those of the stored object, whereas `presign` could go only by what the
  // client announced.
  if (info->size > kMaxTrackBytes) throw HttpError(413, "Track must be under 20MB", "track_too_large");
  if (!info->content_type.starts_with("audio/"))
    throw HttpError(400, "The upload is not an audio file", "unsupported_type");
  GalleryMusic m{gallery_id, owner_id, key,      std::filesystem::path(key).filename().string(),
                 "",         0,        "upload", key,
                 {},         {},       {}};
  // Only a Vorbis file yields a length here; an MP3 keeps 0, which `keep_playing_times` takes as
  // unknown.
  if (auto vorbis = read_vorbis(info->file)) m.duration = vorbis->duration_seconds;
  return m;
}

}  // namespace

std::optional<double> seconds_field(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The type is tested first, so text never reaches the number conversion.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
      it->get<double>() > 86400)
    throw HttpError(400, std::string("'") + key + "' must be a number from 0 to 86400");
  return it->get<double>();
}

GalleryMusic chosen_track(Context& ctx, MusicLibrary& library, const std::string& gallery_id,
                          const std::string& owner_id, const std::string& track_id) {
  auto t = library.find(track_id);
  if (!t) return uploaded_track(ctx, gallery_id, owner_id, track_id);
  // The key depends only on owner and track, so the first choice copies the file and the owner's
  // other galleries reuse that copy. A library file changed later under the same id does not reach
  // an existing copy.
  const std::string key = account_key(owner_id, "music/library/" + t->id + t->file.extension().string());
  if (!ctx.objects.stat(key)) {
    std::ifstream is(t->file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    ctx.objects.put(key, bytes, t->content_type, owner_id);
  }
  // The source is "upload" because the gallery plays the owner's copy, while `track_id` keeps the
  // library's id.
  return {gallery_id, owner_id, track_id, t->name, t->artist, t->duration, "upload", key, {}, {}, {}};
}

GalleryMusic design_music(Context& ctx, const std::string& gallery_id, const std::string& owner_id,
                          const Json& body) {
  const std::string source = fields::required_string(body, "music_source");
  auto name = bounded_text(body, "music_track_name", 300);
  auto track_id = bounded_text(body, "music_track_id", 1024);
  const auto start = seconds_field(body, "music_start_seconds");
  const auto end = seconds_field(body, "music_end_seconds");
  GalleryMusic m;
  if (source == "upload") {
    auto key = bounded_text(body, "music_storage_key", 1024);
    if (!key || key->empty()) throw HttpError(400, "'music_storage_key' is required for an uploaded track");
    m = uploaded_track(ctx, gallery_id, owner_id, *key);
  } else if (source == "link") {
    auto url = bounded_text(body, "music_url", 2048);
    if (!url || !is_link(*url)) throw HttpError(400, "'music_url' must be an http or https address");
    // The address serves as id and name too, until the optional keys below replace them.
    m = {gallery_id, owner_id, *url, *url, "", 0, "link", {}, *url, {}, {}};
  } else {
    throw HttpError(400, "'music_source' must be upload, link or null");
  }
  // These follow the branches because each branch assigns `m` as a whole and would wipe them out.
  if (track_id && !track_id->empty()) m.track_id = *track_id;
  if (name && !name->empty()) m.track_name = *name;
  keep_playing_times(m, start, end);
  return m;
}

void keep_playing_times(GalleryMusic& m, std::optional<double> start, std::optional<double> end) {
  if (start && *start > 0) m.start_seconds = start;
  // With a duration of 180, an end of 180 or 200 changes nothing and is dropped, while 90 is kept.
  // With an unknown duration of 0, a given end is kept as it is.
  if (end && (m.duration <= 0 || *end < m.duration)) m.end_seconds = end;
  // Without a start the end is compared with 0, so an end of 0 is refused.
  if (m.end_seconds && *m.end_seconds <= m.start_seconds.value_or(0))
    throw HttpError(400, "'music_end_seconds' must be after the start");
}

std::string play_address(Context& ctx, const GalleryMusic& m, std::int64_t ttl_seconds) {
  if (m.storage_key) return ctx.presigned.sign("GET", *m.storage_key, ttl_seconds);
  return m.url.value_or("");
}

}  // namespace pelgo::service::music
