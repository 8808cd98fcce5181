#pragma once
// The library's own tracks: a dozen short pieces synthesised here (a soft chord pad under
// an arpeggio, each with its own key, mode, tempo and length) and encoded as Ogg Vorbis,
// with title, artist and mood tags in the file's comments. The same catalogue always gives
// the same bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::service::music {

struct SeedTrack {
  std::string file_stem;  // "seed-01-morning-light"
  std::string name;
  std::string artist;
  std::vector<std::string> moods;
  int root_midi;  // key of the piece
  bool minor;
  int bpm;
  int seconds;
};

const std::vector<SeedTrack>& seed_catalogue();

inline constexpr int kSeedSampleRate = 22050;

// The mono samples of one seed track (exactly `seconds` long).
std::vector<float> synthesise(const SeedTrack& track);

// Writes every seed track missing from `folder` as "<file_stem>.ogg".
void write_seed_tracks(const std::filesystem::path& folder);

}  // namespace pelgo::service::music
