/*
 * Handles a client's comment or approval in one fixed order: find the album through the booking
 * code, compare the revision, check the fields, write to the proofing store, then notify the
 * booking's owner. The checks here throw HttpError before the store is written, so a request they
 * refuse leaves no entry and raises no notification. Both kinds of entry are stored with the
 * revision that was checked.
 */
#include "albums/client_proofing.hpp"

#include "albums/album_record.hpp"
#include "albums/album_work.hpp"
#include "messages/notifications.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "galleries/site/client_actions.hpp"

namespace pelgo::service::albums {
namespace {

constexpr std::size_t kMaxNameChars = 100;
constexpr std::size_t kMaxTextChars = 2000;

// Skips UTF-8 continuation bytes (10xxxxxx), so "é", the two bytes C3 A9, counts once and a limit
// means the same for accented text.
std::size_t utf8_chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A text of blanks alone becomes empty, which is how it fails a required field.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The length is measured after trimming, so blanks around a text don't count against its limit.
std::string bounded_text(const Json& body, const char* key, std::size_t max, bool required) {
  auto value = fields::optional_string(body, key);
  std::string text = trimmed(value.value_or(""));
  if ((required && text.empty()) || utf8_chars(text) > max)
    throw HttpError(400, std::string("'") + key + "' must be " + (required ? "1" : "0") + " to " +
                             std::to_string(max) + " characters");
  return text;
}

// The album is looked up before the revision is read, so a wrong code or album id is answered 404
// whatever the body holds.
SharedAlbum require_shared(AlbumWork& work, const std::string& code, const std::string& album_id,
                           const Json& body) {
  auto shared = shared_album(work, code, album_id);
  if (!shared) throw HttpError(404, "This album is not shared", "not_found");
  auto revision = fields::optional_integer(body, "revision");
  if (!revision) throw HttpError(400, "'revision' must be the revision of the album you are looking at");
  // Tests for any difference, so a number ahead of the album's is refused like an older one. The
  // answer carries the current revision.
  if (*revision != shared->album.revision)
    throw HttpError(409, "The studio has updated this album. Reload the page to see the new version.",
                    "album_changed", {{"revision", shared->album.revision}});
  return std::move(*shared);
}

// Takes the title from the published album, not the draft. The pointer may be followed because
// shared_album() lets through only albums whose `published_album` is an object.
std::string album_title(const SharedAlbum& s) {
  const std::string title = s.album.published_album->value("title", "");
  return title.empty() ? "Photobook" : title;
}

void notify(AlbumWork& work, const SharedAlbum& s, const std::string& type, const std::string& title,
            Json meta) {
  // The approval calls pass {}, a null Json, which turns into an object when a key is assigned.
  meta["albumId"] = s.album.id;
  work.ctx.notifications.raise(s.booking.owner_id,
                               {{"type", type},
                                {"title", title},
                                {"body", album_title(s) + " · " + s.booking.title},
                                {"bookingId", s.booking.id},
                                {"entityType", "album"},
                                {"entityId", s.album.id},
                                {"href", {{"tab", "albums"}, {"bookingId", s.booking.id}}},
                                {"meta", std::move(meta)}});
}

}  // namespace

std::optional<SharedAlbum> shared_album(AlbumWork& work, const std::string& code,
                                        const std::string& album_id) {
  // A malformed code isn't looked up at all, and the album is sought under the booking the code
  // names, so the album id alone is not enough to reach it.
  auto booking = is_booking_code(code) ? work.ctx.galleries.booking_by_code(code) : std::nullopt;
  auto album = booking ? work.albums.find(booking->id, album_id) : std::nullopt;
  // Each cause gives the same empty answer, so callers can't tell an unpublished album from an
  // unknown one.
  if (!album || !album->published || !album->published_album || !album->published_album->is_object())
    return std::nullopt;
  return SharedAlbum{std::move(*booking), std::move(*album)};
}

std::map<std::string, PhotoFile> photo_files(const AlbumRow& album) {
  std::map<std::string, PhotoFile> out;
  if (!album.draft) return out;
  // Entries without a text id and storage key are passed over. The export key is preferred and the
  // plain one is the fallback; if an id repeats, the last entry stays.
  for (const Json& p : album.draft->value("photos", Json::array()))
    if (p.is_object() && p.contains("id") && p["id"].is_string() && p.contains("storage_key") &&
        p["storage_key"].is_string())
      out[p["id"].get<std::string>()] = {p.value("export_storage_key", p["storage_key"].get<std::string>()),
                                         p.value("file_name", "")};
  return out;
}

Json add_client_comment(AlbumWork& work, const std::string& code, const std::string& album_id,
                        const Json& body) {
  const SharedAlbum s = require_shared(work, code, album_id, body);
  ProofingComment c;
  c.author_name = bounded_text(body, "name", kMaxNameChars, true);
  c.text = bounded_text(body, "text", kMaxTextChars, true);
  // The bounds let the cover's -1 through and keep the cast to int in range; a missing index ends
  // in the same 400 as one that names no spread.
  const auto index = fields::optional_integer(body, "spread_index");
  const auto spread = index && *index >= kCoverIndex && *index < 100000
                          ? spread_at(*s.album.published_album, static_cast<int>(*index))
                          : std::nullopt;
  if (!spread) throw HttpError(400, "'spread_index' must name the cover (-1) or a spread of the album");
  // An empty id means the comment is on the spread as a whole; a named photo has to be on that
  // very spread.
  c.photo_id = fields::optional_string(body, "photo_id").value_or("");
  if (!c.photo_id.empty() &&
      std::find(spread->photo_ids.begin(), spread->photo_ids.end(), c.photo_id) == spread->photo_ids.end())
    throw HttpError(400, "'photo_id' must be a photo on that spread");
  c.revision = s.album.revision;
  c.spread_index = spread->index;
  c.spread_key = spread->key;
  c.spread_label = spread->label;
  // The store's version replaces the local one, and the notification and the reply take the
  // comment's id from it.
  c = work.proofing.add_comment(s.album.id, c);
  notify(work, s, "album.commented",
         c.author_name + " commented on " + (spread->index == kCoverIndex ? "the cover" : spread->label),
         {{"spreadKey", c.spread_key}, {"commentId", c.id}});
  // File names come from the draft, so a photo the draft lacks is answered with an empty name, as
  // is a comment on no photo.
  const auto files = photo_files(s.album);
  auto file = files.find(c.photo_id);
  return {{"comment", comment_json(c, file == files.end() ? "" : file->second.file_name)}};
}

Json decide_client_approval(AlbumWork& work, const std::string& code, const std::string& album_id,
                            const Json& body) {
  const SharedAlbum s = require_shared(work, code, album_id, body);
  Approval a;
  a.status = fields::optional_string(body, "status").value_or("");
  // A missing status has become empty text and is refused here too.
  if (a.status != "approved" && a.status != "changes_requested")
    throw HttpError(400, "'status' must be approved or changes_requested");
  a.author_name = bounded_text(body, "name", kMaxNameChars, true);
  a.note = bounded_text(body, "note", kMaxTextChars, false);
  work.proofing.decide(s.album.id, s.album.revision, a);
  // Read back so the reply shows what the store holds, not just what was sent.
  const Approval stored = work.proofing.approval(s.album.id, s.album.revision);
  if (a.status == "approved")
    notify(work, s, "album.approved", a.author_name + " approved " + album_title(s), {});
  else
    notify(work, s, "album.changes_requested", a.author_name + " asked for changes to " + album_title(s), {});
  return {{"approval", approval_json(stored)}, {"revision", s.album.revision}};
}

}  // namespace pelgo::service::albums
