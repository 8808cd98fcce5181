/*
 * Checks the music choice in a request body and rebuilds it as a new object, so keys it does not
 * read never reach the result. The helpers `text` and `seconds` return nothing for a missing or
 * null field and throw HttpError 400 for a bad one; `checked_music` then applies the rules that
 * tie fields together.
 */
#include "albums/album_music.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "http/http_error.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxText = 200;
constexpr std::size_t kMaxUrl = 2048;
constexpr double kMaxSeconds = 86400;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" takes two bytes and
// counts as one.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A string of nothing but spaces and tabs is refused like an empty one; an accepted string is
// returned untrimmed.
std::optional<std::string> text(const Json& body, const char* key, std::size_t max) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string() || it->get_ref<const std::string&>().find_first_not_of(" \t") == std::string::npos ||
      chars(it->get<std::string>()) > max)
    throw HttpError(400, std::string("'") + key + "' must be 1 to " + std::to_string(max) + " characters");
  return it->get<std::string>();
}

std::optional<double> seconds(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > kMaxSeconds)
    throw HttpError(400, std::string("'") + key + "' must be a time from 0 to 86400 seconds");
  return it->get<double>();
}

}  // namespace

Json checked_music(const Json& body) {
  const auto track = text(body, "track_id", 128);
  const auto url = text(body, "url", kMaxUrl);
  // Equal flags mean both were given or neither was.
  if (track.has_value() == url.has_value()) throw HttpError(400, "Give either 'track_id' or 'url'");
  if (track && !std::all_of(track->begin(), track->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
      }))
    throw HttpError(400, "'track_id' must be a library track id");
  // `rfind` from position 0 can match only at the start, so this is a prefix test.
  if (url && url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0)
    throw HttpError(400, "'url' must be an http(s) address");
  const auto title = text(body, "title", kMaxText);
  if (!title) throw HttpError(400, "'title' must be 1 to 200 characters");
  Json out = {{"title", *title}, {"start_s", seconds(body, "start_s").value_or(0)}};
  if (track) out["track_id"] = *track;
  if (url) out["url"] = *url;
  if (auto artist = text(body, "artist", kMaxText)) out["artist"] = *artist;
  if (auto end = seconds(body, "end_s")) {
    // `start_s` already holds its default here, so an `end_s` of 0 is refused even when no start
    // was given.
    if (*end <= out["start_s"].get<double>()) throw HttpError(400, "'end_s' must be after 'start_s'");
    out["end_s"] = *end;
  }
  if (auto it = body.find("volume"); it != body.end() && !it->is_null()) {
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1)
      throw HttpError(400, "'volume' must be from 0 to 1");
    out["volume"] = *it;
  }
  return out;
}

}  // namespace pelgo::service::albums
