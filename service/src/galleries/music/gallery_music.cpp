/*
 * Keeps the details of each gallery's track in a table beside the gallery row, which itself holds
 * only the source, track id and times. Setting music writes both in one transaction. Readers join
 * the two and accept a record only while its source and track id equal those on the gallery row,
 * so a record left behind by a later design change is ignored without having to be deleted.
 */
#include "galleries/music/gallery_music.hpp"

namespace pelgo::service::music {
namespace {

Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

}  // namespace

std::optional<GalleryMusic> current_gallery_music(Database& db, const std::string& gallery_id) {
  // The start and end come from the gallery row, not from the record, so a change of times there
  // shows at once.
  auto r = db.query_one(
      "SELECT m.owner_id, m.track_id, m.track_name, m.artist, m.duration, m.source, m.storage_key, m.url, "
      "g.music_start_seconds, g.music_end_seconds FROM gallery_music m JOIN galleries g ON g.id = m.gallery_id "
      "WHERE m.gallery_id = ? AND g.music_source = m.source AND g.music_track_id = m.track_id",
      {gallery_id});
  if (!r) return std::nullopt;
  // Filled by position: the values must stay in the order of GalleryMusic's fields and of the
  // SELECT.
  return GalleryMusic{
      gallery_id,           r->text(0), r->text(1),          r->text(2),          r->text(3),
      r->number(4),         r->text(5), r->optional_text(6), r->optional_text(7), r->optional_number(8),
      r->optional_number(9)};
}

GalleryMusicStore::GalleryMusicStore(GalleryStore& galleries, const Clock& clock)
    : galleries_(galleries), db_(galleries.db()), clock_(clock) {
  // gallery_id is the primary key, so a gallery has at most one record, and set() relies on that
  // for its upsert.
  db_.migrate(
      {"music",
       {"CREATE TABLE gallery_music (gallery_id TEXT PRIMARY KEY REFERENCES galleries(id) ON DELETE CASCADE, "
        "owner_id TEXT NOT NULL, track_id TEXT NOT NULL, track_name TEXT NOT NULL, artist TEXT NOT NULL, "
        "duration REAL NOT NULL, source TEXT NOT NULL, storage_key TEXT, url TEXT, updated_at INTEGER NOT NULL)",
        "CREATE INDEX gallery_music_owner ON gallery_music(owner_id, updated_at)"}});
}

void GalleryMusicStore::set(const GalleryMusic& m) {
  const std::int64_t now = clock_.now_ms();
  // If only one of the two writes took effect, source and track id could differ and the gallery's
  // music would no longer be found.
  db_.transaction([&] {
    galleries_.set_music(m.gallery_id, m.source, m.track_id, m.start_seconds, m.end_seconds);
    db_.exec(
        "INSERT INTO gallery_music (gallery_id, owner_id, track_id, track_name, artist, duration, source, "
        "storage_key, url, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (gallery_id) DO UPDATE SET "
        "owner_id = excluded.owner_id, track_id = excluded.track_id, track_name = excluded.track_name, "
        "artist = excluded.artist, duration = excluded.duration, source = excluded.source, "
        "storage_key = excluded.storage_key, url = excluded.url, updated_at = excluded.updated_at",
        {m.gallery_id, m.owner_id, m.track_id, m.track_name, m.artist, m.duration, m.source,
         opt(m.storage_key), opt(m.url), now});
  });
}

std::vector<GalleryMusic> GalleryMusicStore::used_elsewhere(const std::string& owner_id,
                                                            const std::string& except_gallery) const {
  // Only galleries that still play the recorded track: a later design change elsewhere
  // (another track, or no music) takes a gallery out.
  auto rows = db_.query(
      "SELECT m.track_id, m.track_name, m.artist, m.duration, m.source, m.storage_key, m.url, max(m.updated_at) "
      "FROM gallery_music m JOIN galleries g ON g.id = m.gallery_id "
      "WHERE m.owner_id = ? AND m.gallery_id <> ? AND g.music_source = m.source AND g.music_track_id = m.track_id "
      "GROUP BY m.source, coalesce(m.storage_key, m.url) ORDER BY max(m.updated_at) DESC LIMIT 50",
      {owner_id, except_gallery});
  std::vector<GalleryMusic> out;
  for (const auto& r : rows) {
    // An entry stands for a track, not a gallery, so gallery_id and the start and end times stay
    // unset.
    GalleryMusic m;
    m.owner_id = owner_id;
    m.track_id = r.text(0);
    m.track_name = r.text(1);
    m.artist = r.text(2);
    m.duration = r.number(3);
    m.source = r.text(4);
    m.storage_key = r.optional_text(5);
    m.url = r.optional_text(6);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace pelgo::service::music
