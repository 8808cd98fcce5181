#pragma once
// The music library: the audio files in one folder of the data directory. On first use the
// seed tracks are written into it, then every Ogg Vorbis file is read for its length and its
// TITLE, ARTIST and MOOD comments; an MP3 file a studio drops in is taken after a check of
// its first bytes, named after the file, with its length left for the player to find (0).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::music {

struct LibraryTrack {
  std::string id;  // from the file name: lower-case letters, digits and "-"
  std::string name;
  std::string artist;
  std::vector<std::string> moods;
  double duration = 0;  // seconds; 0 when unknown
  std::filesystem::path file;
  std::string content_type;  // "audio/ogg" or "audio/mpeg"
};

struct SearchPage {
  std::vector<LibraryTrack> tracks;
  std::size_t total = 0;
};

class MusicLibrary {
 public:
  explicit MusicLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Tracks ordered by file name. The first call seeds and scans the folder.
  const std::vector<LibraryTrack>& tracks();
  std::optional<LibraryTrack> find(const std::string& id);
  // Tracks whose name, artist or one of whose moods contains `q` (ignoring case); an empty
  // `q` matches all. `skip` and `limit` cut one page out of the matches.
  SearchPage search(const std::string& q, std::size_t skip, std::size_t limit);

 private:
  void load();

  std::filesystem::path folder_;
  std::once_flag loaded_;
  std::vector<LibraryTrack> tracks_;
};

}  // namespace pelgo::service::music
