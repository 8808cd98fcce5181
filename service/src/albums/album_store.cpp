/*
 * Keeps photobooks and their saved versions in two SQL tables, with the JSON parts stored as text.
 * An album row holds the working draft and the published copy side by side: saving touches the
 * first, publishing overwrites the second and raises the revision, so edits stay out of the
 * published copy until the next publish. Reads of whole albums go through one row mapper that
 * depends on column order. Writes that span several statements run in a transaction, and times
 * come from the injected clock in milliseconds.
 */
#include "albums/album_store.hpp"

#include <algorithm>

#include "core/ids.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {
// The order is a contract with row_from, which reads by index. of_owner repeats the same list with
// a table prefix, because its join brings in a second id column; change all three together.
const char* kColumns =
    "id, booking_id, source_event_ids, album_size, max_pages, draft, published, published_album, published_at, revision, updated_at";

// SQL NULL and text that is not valid JSON both give nullopt, without throwing. The text "null" is
// valid and gives a JSON null, not nullopt.
std::optional<Json> parsed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}
}  // namespace

// No foreign key ties versions to albums, so remove() has to clear them itself. The index on
// album_id and created_at matches the filter and order of versions().
AlbumStore::AlbumStore(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  db_.migrate(
      {"albums",
       {"CREATE TABLE albums (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL, source_event_ids TEXT NOT NULL,"
        " album_size TEXT, max_pages INTEGER NOT NULL, draft TEXT, published INTEGER NOT NULL DEFAULT 0,"
        " published_album TEXT, published_at INTEGER, revision INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
        "CREATE INDEX albums_booking ON albums (booking_id)",
        "CREATE TABLE album_versions (id TEXT PRIMARY KEY, album_id TEXT NOT NULL, label TEXT NOT NULL,"
        " reason TEXT NOT NULL, cover_photo_id TEXT NOT NULL, album TEXT NOT NULL, created_at INTEGER NOT NULL)",
        "CREATE INDEX album_versions_album ON album_versions (album_id, created_at)"}});
}

AlbumRow AlbumStore::row_from(const Row& r) const {
  AlbumRow a;
  a.id = r.text(0);
  a.booking_id = r.text(1);
  // Unlike the optional columns, this one is parsed strictly and throws on bad text; it is NOT
  // NULL and written by create_or_reuse as a JSON list.
  a.source_event_ids = Json::parse(r.text(2)).get<std::vector<std::string>>();
  a.album_size = parsed(r.optional_text(3)).value_or(Json());
  a.max_pages = static_cast<int>(r.integer(4));
  a.draft = parsed(r.optional_text(5));
  a.published = r.integer(6) != 0;
  a.published_album = parsed(r.optional_text(7));
  // Stays empty until the first publish; unpublishing does not clear it.
  if (!r.is_null(8)) a.published_at = r.integer(8);
  a.revision = r.integer(9);
  a.updated_at = r.integer(10);
  return a;
}

std::pair<std::string, bool> AlbumStore::create_or_reuse(const std::string& booking_id,
                                                         std::vector<std::string> source_event_ids,
                                                         const Json& album_size, int max_pages) {
  // Sorting and removing duplicates gives a set of collections one spelling, so the text
  // comparison in SQL finds it: b, a, b and a, b both become ["a","b"]. Without this, the order of
  // the request would decide whether an album is reused.
  std::sort(source_event_ids.begin(), source_event_ids.end());
  source_event_ids.erase(std::unique(source_event_ids.begin(), source_event_ids.end()),
                         source_event_ids.end());
  const std::string sources = Json(source_event_ids).dump();
  const std::int64_t now = clock_.now_ms();
  std::pair<std::string, bool> out;
  // Lookup and write share one transaction, since the insert is right only as long as the lookup's
  // empty result holds.
  db_.transaction([&] {
    if (auto row = db_.query_one(
            "SELECT id FROM albums WHERE booking_id = ? AND source_event_ids = ? ORDER BY created_at LIMIT 1",
            {booking_id, sources})) {
      out = {row->text(0), true};
      // Draft, published copy and versions are left alone. The size is overwritten even when the
      // new one is null.
      db_.exec("UPDATE albums SET album_size = ?, max_pages = ?, updated_at = ? WHERE id = ?",
               {album_size.dump(), std::int64_t(max_pages), now, out.first});
      return;
    }
    out = {new_id(), false};
    // The columns not named start from the table's defaults: no draft, not published, revision 0.
    db_.exec(
        "INSERT INTO albums (id, booking_id, source_event_ids, album_size, max_pages, created_at, updated_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {out.first, booking_id, sources, album_size.dump(), std::int64_t(max_pages), now, now});
  });
  return out;
}

std::optional<AlbumRow> AlbumStore::find(const std::string& booking_id, const std::string& album_id) const {
  // Asking for both ids keeps an album from being reached through a booking it does not belong to.
  auto r = db_.query_one(std::string("SELECT ") + kColumns + " FROM albums WHERE id = ? AND booking_id = ?",
                         {album_id, booking_id});
  if (!r) return std::nullopt;
  return row_from(*r);
}

std::vector<AlbumRow> AlbumStore::of_booking(const std::string& booking_id) const {
  std::vector<AlbumRow> out;
  for (const Row& r : db_.query(std::string("SELECT ") + kColumns +
                                    " FROM albums WHERE booking_id = ? ORDER BY updated_at DESC, id",
                                {booking_id}))
    out.push_back(row_from(r));
  return out;
}

std::vector<AlbumRow> AlbumStore::of_owner(const std::string& owner_id, const AlbumListFilter& filter) const {
  std::string sql =
      "SELECT a.id, a.booking_id, a.source_event_ids, a.album_size, a.max_pages, a.draft, a.published,"
      " a.published_album, a.published_at, a.revision, a.updated_at FROM albums a"
      " JOIN bookings b ON b.id = a.booking_id WHERE b.owner_id = ?";
  // Values are bound rather than pasted into the SQL, so they must be added in the order of the
  // question marks: owner first, then booking.
  std::vector<Value> args{owner_id};
  if (!filter.booking_id.empty()) {
    sql += " AND a.booking_id = ?";
    args.emplace_back(filter.booking_id);
  }
  if (filter.status == "published") sql += " AND a.published = 1";
  if (filter.status == "draft") sql += " AND a.published = 0";
  // The id breaks ties between equal times, which keeps the order steady from one page request to
  // the next.
  sql += " ORDER BY a.updated_at DESC, a.id";
  std::vector<AlbumRow> out;
  for (const Row& r : db_.query(sql, args)) out.push_back(row_from(r));
  return out;
}

void AlbumStore::remove(const std::string& album_id) {
  // Both deletes succeed or fail together, so no versions are left behind without their album.
  db_.transaction([&] {
    db_.exec("DELETE FROM album_versions WHERE album_id = ?", {album_id});
    db_.exec("DELETE FROM albums WHERE id = ?", {album_id});
  });
}

void AlbumStore::save_draft(const std::string& album_id, const Json& draft) {
  db_.exec("UPDATE albums SET draft = ?, updated_at = ? WHERE id = ?",
           {draft.dump(), clock_.now_ms(), album_id});
}

void AlbumStore::update_draft(const std::string& album_id, const std::function<bool(Json&)>& change) {
  db_.transaction([&] {
    auto r = db_.query_one("SELECT draft FROM albums WHERE id = ?", {album_id});
    if (!r) return;
    auto draft = parsed(r->optional_text(0));
    if (!draft || !change(*draft)) return;
    // updated_at is left as it is, so a background change to the draft does not move the album up
    // in the lists.
    db_.exec("UPDATE albums SET draft = ? WHERE id = ?", {draft->dump(), album_id});
  });
}

void AlbumStore::publish(const std::string& album_id, const Json& album) {
  // The revision is raised inside the statement, with no separate read: the first publish gives 1,
  // and publishing the same content again still adds one.
  db_.exec(
      "UPDATE albums SET published = 1, published_album = ?, published_at = ?, revision = revision + 1, updated_at = ? WHERE id = ?",
      {album.dump(), clock_.now_ms(), clock_.now_ms(), album_id});
}

void AlbumStore::unpublish(const std::string& album_id) {
  db_.exec("UPDATE albums SET published = 0, updated_at = ? WHERE id = ?", {clock_.now_ms(), album_id});
}

VersionRow AlbumStore::add_version(const std::string& album_id, const std::string& reason,
                                   const std::string& label, const Json& album) {
  VersionRow v;
  v.id = new_id();
  v.label = label;
  v.reason = reason;
  v.album = album;
  // The same precedence as the cover lookup in the album list: cover.photo_id, then
  // cover_photo_id, else empty.
  if (auto c = album.find("cover");
      c != album.end() && c->is_object() && c->contains("photo_id") && (*c)["photo_id"].is_string())
    v.cover_photo_id = (*c)["photo_id"].get<std::string>();
  else if (auto cp = album.find("cover_photo_id"); cp != album.end() && cp->is_string())
    v.cover_photo_id = cp->get<std::string>();
  v.created_at = clock_.now_ms();
  db_.exec(
      "INSERT INTO album_versions (id, album_id, label, reason, cover_photo_id, album, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {v.id, album_id, v.label, v.reason, v.cover_photo_id, album.dump(), v.created_at});
  return v;
}

std::vector<VersionRow> AlbumStore::versions(const std::string& album_id) const {
  std::vector<VersionRow> out;
  // The album text is not fetched, which keeps the list light; the rowid orders versions saved
  // within the same millisecond.
  for (const Row& r :
       db_.query("SELECT id, label, reason, cover_photo_id, created_at FROM album_versions WHERE album_id = ?"
                 " ORDER BY created_at DESC, rowid DESC",
                 {album_id}))
    out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.integer(4), Json()});
  return out;
}

std::optional<VersionRow> AlbumStore::version(const std::string& album_id,
                                              const std::string& version_id) const {
  auto r = db_.query_one(
      "SELECT id, label, reason, cover_photo_id, created_at, album FROM album_versions WHERE album_id = ? AND id = ?",
      {album_id, version_id});
  if (!r) return std::nullopt;
  return VersionRow{r->text(0), r->text(1), r->text(2), r->text(3), r->integer(4), Json::parse(r->text(5))};
}

}  // namespace pelgo::service::albums
