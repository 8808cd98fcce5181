#pragma once
// The photobooks of bookings: setup (collections, size, page budget), the saved draft
// (`{album, photos}`), saved versions and the published copy with its revision.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service::albums {

struct AlbumRow {
  std::string id;
  std::string booking_id;
  std::vector<std::string> source_event_ids;
  nlohmann::json album_size;  // null when not given
  int max_pages = 20;
  std::optional<nlohmann::json> draft;  // {album, photos}
  bool published = false;
  std::optional<nlohmann::json> published_album;
  std::optional<std::int64_t> published_at;
  std::int64_t revision = 0;
  std::int64_t updated_at = 0;
};

struct VersionRow {
  std::string id;
  std::string label;
  std::string reason;
  std::string cover_photo_id;
  std::int64_t created_at = 0;
  nlohmann::json album;
};

struct AlbumListFilter {
  std::string search;  // client or booking name, album name
  std::string status;  // "draft", "published" or empty
  std::string booking_id;
};

class AlbumStore {
 public:
  AlbumStore(Database& db, const Clock& clock);

  // An album of the booking with the same collections is reused (its size and pages updated).
  std::pair<std::string, bool> create_or_reuse(const std::string& booking_id,
                                               std::vector<std::string> source_event_ids,
                                               const nlohmann::json& album_size, int max_pages);
  std::optional<AlbumRow> find(const std::string& booking_id, const std::string& album_id) const;
  std::vector<AlbumRow> of_booking(const std::string& booking_id) const;
  // Albums of the bookings the owner holds, newest change first.
  std::vector<AlbumRow> of_owner(const std::string& owner_id, const AlbumListFilter& filter) const;
  void remove(const std::string& album_id);

  void save_draft(const std::string& album_id, const nlohmann::json& draft);
  // Runs `change` on the stored draft inside one transaction and stores what it leaves.
  // Nothing happens without a draft, or when `change` answers false.
  void update_draft(const std::string& album_id, const std::function<bool(nlohmann::json&)>& change);

  void publish(const std::string& album_id, const nlohmann::json& album);
  void unpublish(const std::string& album_id);

  VersionRow add_version(const std::string& album_id, const std::string& reason, const std::string& label,
                         const nlohmann::json& album);
  std::vector<VersionRow> versions(const std::string& album_id) const;  // newest first, without albums
  std::optional<VersionRow> version(const std::string& album_id, const std::string& version_id) const;

 private:
  AlbumRow row_from(const Row& r) const;
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::albums
