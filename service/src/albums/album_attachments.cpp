/*
 * Keeps one JSON document per album and kind in a table that the constructor sets up through a
 * migration, so an instance must exist before the table is used.
 */
#include "albums/album_attachments.hpp"

namespace pelgo::service::albums {

AlbumAttachments::AlbumAttachments(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  db_.migrate(
      {"album_attachments",
       {"CREATE TABLE album_attachments (album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,"
        " kind TEXT NOT NULL, body TEXT NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (album_id, kind))"}});
}

std::optional<nlohmann::json> AlbumAttachments::get(const std::string& album_id,
                                                    const std::string& kind) const {
  auto r =
      db_.query_one("SELECT body FROM album_attachments WHERE album_id = ? AND kind = ?", {album_id, kind});
  if (!r) return std::nullopt;
  // Parsed without exceptions: a body that is not valid JSON reads as absent, just like a missing
  // row.
  auto j = nlohmann::json::parse(r->text(0), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

void AlbumAttachments::put(const std::string& album_id, const std::string& kind, const nlohmann::json& body) {
  // The primary key on album and kind turns a second put into an update, so the latest body and
  // time replace the earlier ones.
  db_.exec(
      "INSERT INTO album_attachments (album_id, kind, body, updated_at) VALUES (?, ?, ?, ?)"
      " ON CONFLICT (album_id, kind) DO UPDATE SET body = excluded.body, updated_at = excluded.updated_at",
      {album_id, kind, body.dump(), clock_.now_ms()});
}

void AlbumAttachments::remove(const std::string& album_id, const std::string& kind) {
  db_.exec("DELETE FROM album_attachments WHERE album_id = ? AND kind = ?", {album_id, kind});
}

}  // namespace pelgo::service::albums
