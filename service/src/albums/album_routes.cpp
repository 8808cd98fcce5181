// The albums themselves: creating one for a setup (or reusing the booking's album of the
// same collections), the booking's and the studio's lists, the draft, versions and publishing.
#include <algorithm>
#include <cctype>
#include <set>

#include "albums/album_work.hpp"
#include "albums/album_access.hpp"
#include "albums/route_support.hpp"
#include "albums/routes.hpp"
#include "core/context.hpp"
#include "http/paging.hpp"
#include "http/html.hpp"

namespace pelgo::service::albums {
namespace {

// 16 MiB, set on the two routes that take a whole album record in the body: saving the draft and
// saving a version.
constexpr std::size_t kDraftBodyLimit = 16u << 20;
constexpr std::size_t kMaxVersionLabel = 200;

std::string lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Gives a copy of the album part of the draft. No draft, a draft without "album" and an "album"
// that is not an object all answer nullopt, so callers have one case to handle.
std::optional<Json> draft_album(const AlbumRow& a) {
  if (!a.draft || !a.draft->contains("album") || !(*a.draft)["album"].is_object()) return std::nullopt;
  return (*a.draft)["album"];
}

// The storage key of the draft's cover photo, when it has one.
std::optional<std::string> cover_key(const AlbumRow& a) {
  auto album = draft_album(a);
  if (!album) return std::nullopt;
  // The top-level id is the fallback; a string in cover.photo_id replaces it. With cover_photo_id
  // "a" and cover.photo_id "b", the photo looked up is "b".
  std::string id = album->value("cover_photo_id", "");
  if (auto c = album->find("cover");
      c != album->end() && c->is_object() && c->contains("photo_id") && (*c)["photo_id"].is_string())
    id = (*c)["photo_id"].get<std::string>();
  // The id is resolved through the photo list saved with the draft, so a cover whose photo is not
  // in that list yields no key and the summary has no cover URL.
  for (const Json& p : a.draft->value("photos", Json::array()))
    if (p.value("id", "") == id && p.contains("storage_key")) return p["storage_key"].get<std::string>();
  return std::nullopt;
}

// Builds the list entry for one album. It looks up the booking and its galleries again for each
// album, so the cost of a list grows with its length.
Json summary(AlbumWork& work, const AlbumRow& a) {
  auto booking = work.ctx.galleries.booking(a.booking_id);
  std::vector<std::string> names;
  // Walks the booking's galleries rather than the saved ids, so the titles come in gallery order
  // and an id whose gallery is gone drops out of the label.
  for (const auto& g : work.ctx.galleries.galleries_of_booking(a.booking_id))
    if (std::find(a.source_event_ids.begin(), a.source_event_ids.end(), g.id) != a.source_event_ids.end())
      names.push_back(g.title);
  std::string label;
  // Titles "Ceremony" and "Party" become "Ceremony + Party"; with no title left, the label below
  // falls back to "Photobook".
  for (const auto& n : names) label += (label.empty() ? "" : " + ") + n;
  Json j = {{"album_id", a.id},
            {"booking_id", a.booking_id},
            {"client_name", booking ? booking->client_name.value_or("") : ""},
            {"booking_name", booking ? booking->title : ""},
            {"source_label", label.empty() ? "Photobook" : label},
            {"source_event_ids", a.source_event_ids},
            {"published", a.published},
            {"published_at", a.published_at ? Json(iso8601_utc(*a.published_at)) : Json()},
            {"updated_at", iso8601_utc(a.updated_at)}};
  // A size that was not given is stored as JSON null, and the key is then left out of the reply.
  if (a.album_size.is_object()) j["album_size"] = a.album_size;
  if (auto key = cover_key(a)) {
    j["cover_photo_url"] =
        work.ctx.base_url() + "/cdn-cgi/image/width=600,quality=80,format=auto/" + encode_path(*key);
    j["cover_object_position"] = "50% 50%";
  }
  return j;
}

// Answers JSON null when the size is missing or null, which create_or_reuse stores as it is. A
// size that is present but incomplete is refused with 400.
Json album_size_from(const Json& body) {
  auto it = body.find("albumSize");
  if (it == body.end() || it->is_null()) return Json();
  const Json& s = *it;
  // contains() has to come first: operator[] on a const JSON object is undefined for a missing
  // key.
  auto positive = [&](const char* key) {
    return s.contains(key) && s[key].is_number() && s[key].get<double>() > 0;
  };
  if (!s.is_object() || !positive("width_in") || !positive("height_in"))
    throw HttpError(400, "'albumSize' needs positive 'width_in' and 'height_in'");
  // Orientation is worked out from the two sides, and one sent by the client is ignored: 12 by 9
  // is landscape, 9 by 12 portrait, 10 by 10 square.
  const double w = s["width_in"].get<double>(), h = s["height_in"].get<double>();
  return {{"preset", s.value("preset", "custom")},
          {"width_in", w},
          {"height_in", h},
          {"orientation", w == h  ? "square"
                          : w > h ? "landscape"
                                  : "portrait"}};
}

void create(AlbumWork& work, Call& call) {
  const BookingAccess access =
      reach_booking(work.ctx.db, call.principal().user_id, call.param("id"), kChangeAlbums);
  const Json body = call.json();
  auto sources = optional_string_list(body, "sourceEventIds").value_or(std::vector<std::string>{});
  // A collection the caller may not see and one outside the booking get the same answer, so the
  // reply does not tell them apart. The check runs before anything is stored.
  for (const auto& id : sources)
    if (!access.sees_gallery(id) || !work.ctx.galleries.gallery_in_booking(access.booking_id, id))
      throw HttpError(400, "'sourceEventIds' names a collection that is not in this booking");
  const int max_pages = optional_int_in(body, "maxPages", 2, 200).value_or(20);
  auto [id, reused] =
      work.albums.create_or_reuse(access.booking_id, sources, album_size_from(body), max_pages);
  // 201 tells the client a new album was made; 200 means an existing one with the same collections
  // was found, along with whatever draft and versions it has.
  reply_json(call.res, reused ? 200 : 201, {{"album_id", id}, {"reused_existing", reused}});
}

void booking_albums(AlbumWork& work, Call& call) {
  const BookingAccess access =
      reach_booking(work.ctx.db, call.principal().user_id, call.param("id"), kReadAlbums);
  Json list = Json::array();
  for (const auto& a : work.albums.of_booking(access.booking_id)) list.push_back(summary(work, a));
  reply_json(call.res, 200, {{"albums", list}});
}

// Status and booking are filtered in SQL, the search in memory, because it also matches the source
// label, which summary() puts together from gallery titles and no album column holds.
void all_albums(AlbumWork& work, Call& call) {
  AlbumListFilter filter;
  filter.status = call.query("status").value_or("");
  if (!filter.status.empty() && filter.status != "draft" && filter.status != "published")
    throw HttpError(400, "'status' must be draft or published");
  // Needs no access check of its own: of_owner joins on the booking's owner, so the id of someone
  // else's booking gives an empty list.
  filter.booking_id = call.query("bookingId").value_or("");
  const std::string search = lower(call.query("search").value_or(""));
  const PageRequest page = read_page(call, 20, 100);
  Json matched = Json::array();
  for (const auto& a : work.albums.of_owner(call.principal().user_id, filter)) {
    Json s = summary(work, a);
    const std::string text =
        lower(s["client_name"].get<std::string>() + " " + s["booking_name"].get<std::string>() + " " +
              s["source_label"].get<std::string>());
    if (search.empty() || text.find(search) != std::string::npos) matched.push_back(std::move(s));
  }
  // Counted after the search and before paging, so the total covers the matches on other pages
  // too.
  const auto total = static_cast<std::int64_t>(matched.size());
  Json items = Json::array();
  // With 45 matches, skip 40 and limit 20, this yields indexes 40 to 44, and has_more is false
  // since 60 is not below 45. A skip past the end gives an empty page.
  for (std::int64_t i = page.skip; i < total && i < page.skip + page.limit; ++i)
    items.push_back(matched[static_cast<std::size_t>(i)]);
  reply_json(call.res, 200,
             {{"items", items}, {"total", total}, {"has_more", page.skip + page.limit < total}});
}

void get_draft(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // Stored text that does not parse as JSON is also read back as no draft, and so ends here.
  if (!album.draft) throw HttpError(404, "This album has no album draft yet", "no_draft");
  reply_json(call.res, 200, *album.draft);
}

void put_draft(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  if (!body.contains("album") || !body["album"].is_object())
    throw HttpError(400, "'album' must be an album record");
  if (body.contains("photos") && !body["photos"].is_array()) throw HttpError(400, "'photos' must be a list");
  // Replaces the whole stored draft. Other keys of the body are dropped, and a body without
  // "photos" saves an empty list in place of the earlier one.
  work.albums.save_draft(album.id,
                         {{"album", body["album"]}, {"photos", body.value("photos", Json::array())}});
  reply_json(call.res, 200, {{"saved", true}});
}

void delete_album(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  // The store removes the album's saved versions along with it.
  work.albums.remove(album.id);
  call.res.status = 204;
}

// Pass with_album only for a row from AlbumStore::version; rows from versions() carry a null
// album. An empty label or cover id is left out of the reply.
Json version_json(const VersionRow& v, bool with_album) {
  Json j = {{"version_id", v.id}, {"reason", v.reason}, {"created_at", iso8601_utc(v.created_at)}};
  if (!v.label.empty()) j["label"] = v.label;
  if (!v.cover_photo_id.empty()) j["cover_photo_id"] = v.cover_photo_id;
  if (with_album) j["album"] = v.album;
  return j;
}

void list_versions(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  Json list = Json::array();
  for (const auto& v : work.albums.versions(album.id)) list.push_back(version_json(v, false));
  reply_json(call.res, 200, {{"versions", list}});
}

// The version is made from the album in the request, not from the stored draft, and saving it
// leaves the draft as it was.
void save_version(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  if (!body.contains("album") || !body["album"].is_object())
    throw HttpError(400, "'album' must be an album record");
  // A missing reason becomes the empty string, which the check below refuses like any unknown one.
  const std::string reason = body.value("reason", "");
  if (reason != "manual" && reason != "before_regenerate" && reason != "before_restore")
    throw HttpError(400, "'reason' must be manual, before_regenerate or before_restore");
  std::string label;
  // A null label counts as none and is stored as empty text.
  if (body.contains("label") && !body["label"].is_null()) {
    if (!body["label"].is_string() || body["label"].get<std::string>().size() > kMaxVersionLabel)
      throw HttpError(400, "'label' must be a text of at most 200 characters");
    label = body["label"].get<std::string>();
  }
  const VersionRow v = work.albums.add_version(album.id, reason, label, body["album"]);
  reply_json(call.res, 201, {{"version", version_json(v, false)}});
}

void get_version(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // Looked up by album and version id together, so the version of another album answers 404 even
  // when its id exists.
  auto v = work.albums.version(album.id, call.param("versionId"));
  if (!v) throw HttpError(404, "Version not found");
  reply_json(call.res, 200, {{"version", version_json(*v, true)}});
}

Json publish_status(AlbumWork& work, const AlbumRow& a) {
  auto booking = work.ctx.galleries.booking(a.booking_id);
  // Comparing the draft's album with the published copy by value finds unpublished edits, so
  // saving the same content again does not count as a change. A published album whose draft or
  // copy cannot be read counts as changed; an unpublished one does not.
  const auto current = draft_album(a);
  Json j = {{"published", a.published},
            {"has_unpublished_changes",
             a.published && (!current || !a.published_album || *current != *a.published_album)},
            {"revision", a.revision}};
  // The link is given only while the album is published and its booking can be found, as the path
  // needs the booking code.
  if (a.published && booking)
    j["share_url"] =
        work.ctx.base_url() + "/b/" + encode_path(booking->booking_code) + "/albums/" + encode_path(a.id);
  return j;
}

void get_publish(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  reply_json(call.res, 200, publish_status(work, album));
}

void publish(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const auto current = draft_album(album);
  if (!current) throw HttpError(409, "Save the album before publishing it", "no_draft");
  // Publishes the draft as stored on the server, without its photo list. The row in `album` was
  // read before this write, so the status below is built from a fresh read that has the new
  // revision.
  work.albums.publish(album.id, *current);
  reply_json(call.res, 200, publish_status(work, *work.albums.find(album.booking_id, album.id)));
}

void unpublish(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  // The published copy and revision stay in the row; the status then shows no share link and no
  // unpublished changes.
  work.albums.unpublish(album.id);
  reply_json(call.res, 200, publish_status(work, *work.albums.find(album.booking_id, album.id)));
}

}  // namespace

// The handlers hold the shared_ptr by value, which keeps the work object alive for as long as the
// router keeps them. The names in braces must match what the handlers ask for, such as "id" and
// "versionId".
void register_album_record_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string base = "/bookings/{id}/albums/{albumId}";
  router.get("/albums", [work](Call& call) { all_albums(*work, call); });
  router.get("/bookings/{id}/albums", [work](Call& call) { booking_albums(*work, call); });
  router.post("/bookings/{id}/albums", [work](Call& call) { create(*work, call); });
  router.get(base, [work](Call& call) { get_draft(*work, call); });
  router.put(base, [work](Call& call) { put_draft(*work, call); }, {.max_body = kDraftBodyLimit});
  router.del(base, [work](Call& call) { delete_album(*work, call); });
  router.get(base + "/versions", [work](Call& call) { list_versions(*work, call); });
  router.post(base + "/versions", [work](Call& call) { save_version(*work, call); },
              {.max_body = kDraftBodyLimit});
  router.get(base + "/versions/{versionId}", [work](Call& call) { get_version(*work, call); });
  router.get(base + "/publish", [work](Call& call) { get_publish(*work, call); });
  router.post(base + "/publish", [work](Call& call) { publish(*work, call); });
  router.del(base + "/publish", [work](Call& call) { unpublish(*work, call); });
}

}  // namespace pelgo::service::albums
