#pragma once
// What each gallery plays, beyond the source, track id and times the gallery row keeps:
// the track's name, artist, length and where its audio is. The studio's "encore" list is
// read from here: the tracks its other galleries still play.
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "galleries/galleries_store.hpp"
#include "store/database.hpp"

namespace pelgo::service::music {

struct GalleryMusic {
  std::string gallery_id;
  std::string owner_id;  // the studio that owns the gallery's booking
  std::string track_id;
  std::string track_name;
  std::string artist;
  double duration = 0;
  std::string source = "upload";  // "upload" (storage_key) or "link" (url)
  std::optional<std::string> storage_key, url;
  std::optional<double> start_seconds, end_seconds;
};

// The music `gallery_id` plays now (with the gallery's start and end), when its row still
// names the recorded track; nothing once the music was removed or set some other way.
std::optional<GalleryMusic> current_gallery_music(Database& db, const std::string& gallery_id);

class GalleryMusicStore {
 public:
  GalleryMusicStore(GalleryStore& galleries, const Clock& clock);

  // Sets the gallery's music on the gallery row and records its details, in one transaction.
  void set(const GalleryMusic& music);
  // Distinct tracks (by address) that the studio's galleries other than `except_gallery`
  // play now, most recently chosen first.
  std::vector<GalleryMusic> used_elsewhere(const std::string& owner_id,
                                           const std::string& except_gallery) const;

 private:
  GalleryStore& galleries_;
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::music
