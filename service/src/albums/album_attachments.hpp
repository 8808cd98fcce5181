#pragma once
// Records kept beside an album, one of each kind: its itinerary and its music choice. Each
// goes with the album when it is deleted.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service::albums {

class AlbumAttachments {
 public:
  AlbumAttachments(Database& db, const Clock& clock);

  std::optional<nlohmann::json> get(const std::string& album_id, const std::string& kind) const;
  void put(const std::string& album_id, const std::string& kind, const nlohmann::json& body);
  void remove(const std::string& album_id, const std::string& kind);

 private:
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::albums
