/*
 * Builds a small music library from formulas alone. `write_seed_tracks` walks the catalogue and,
 * for each file not yet in the folder, has `synthesise` turn key, mode, tempo and length into mono
 * samples and `encode_vorbis` turn those into an Ogg file. Neither chance nor the clock enters the
 * samples, so they depend only on the catalogue entry. The order of the catalogue matters too,
 * because an entry's position becomes the serial of its stream.
 */
#include "galleries/music/seed_tracks.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "galleries/music/vorbis_file.hpp"

namespace pelgo::service::music {
namespace {

// Equal temperament around MIDI note 69 at 440 Hz; twelve steps double the pitch, so 81 gives 880
// and 57 gives 220.
double frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Triads on scale degrees I–V–vi–IV (major) or i–VI–III–VII (minor), as semitone offsets.
const std::vector<std::vector<int>>& progression(bool minor) {
  // Offsets count from the root of the piece: in C, {7, 11, 14} is G, B, D. `synthesise` indexes
  // tones 0 to 2, so each chord needs three.
  static const std::vector<std::vector<int>> major{{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};
  static const std::vector<std::vector<int>> minor_{{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};
  return minor ? minor_ : major;
}

// A plucked tone: a sine with its octave, decaying from the onset.
double pluck(double freq, double t) {
  const double two_pi = 2 * std::numbers::pi;
  // One second after the onset the tone is down to about 3% (e to the -3.5). The two sines
  // together stay within 1.3.
  return std::exp(-3.5 * t) * (std::sin(two_pi * freq * t) + 0.3 * std::sin(two_pi * 2 * freq * t));
}

}  // namespace

const std::vector<SeedTrack>& seed_catalogue() {
  // Add new tracks at the end: one inserted earlier shifts the serials after it and so the bytes
  // of files written later. A changed `file_stem` writes a new file and leaves the old one in
  // place.
  static const std::vector<SeedTrack> tracks{
      {"seed-01-morning-light",
       "Morning Light",
       "Ada Lumen",
       {"calm", "bright", "acoustic"},
       60,
       false,
       84,
       30},
      {"seed-02-golden-hour-walk",
       "Golden Hour Walk",
       "The Quiet Fields",
       {"warm", "romantic"},
       67,
       false,
       96,
       28},
      {"seed-03-first-dance", "First Dance", "Ada Lumen", {"romantic", "wedding", "slow"}, 62, false, 72, 36},
      {"seed-04-paper-lanterns", "Paper Lanterns", "Mira Hollow", {"dreamy", "gentle"}, 65, false, 80, 24},
      {"seed-05-city-after-rain", "City After Rain", "Northbound", {"moody", "reflective"}, 57, true, 90, 32},
      {"seed-06-sunday-market", "Sunday Market", "Bright Harbour", {"upbeat", "happy"}, 64, false, 120, 22},
      {"seed-07-wild-meadow",
       "Wild Meadow",
       "The Quiet Fields",
       {"uplifting", "cinematic"},
       58,
       false,
       108,
       34},
      {"seed-08-slow-tide", "Slow Tide", "Mira Hollow", {"calm", "ambient"}, 52, true, 66, 40},
      {"seed-09-confetti", "Confetti", "Bright Harbour", {"energetic", "party", "fun"}, 69, false, 132, 20},
      {"seed-10-old-photographs",
       "Old Photographs",
       "Northbound",
       {"nostalgic", "melancholic"},
       62,
       true,
       76,
       30},
      {"seed-11-evening-vows",
       "Evening Vows",
       "Ada Lumen",
       {"elegant", "wedding", "classical"},
       63,
       false,
       88,
       26},
      {"seed-12-summer-roads",
       "Summer Roads",
       "Sol & Pine",
       {"upbeat", "travel", "bright"},
       55,
       false,
       116,
       38},
  };
  return tracks;
}

std::vector<float> synthesise(const SeedTrack& track) {
  const int rate = kSeedSampleRate;
  const std::size_t total = static_cast<std::size_t>(track.seconds) * rate;
  // At 120 bpm a beat lasts 0.5 s and a bar of four beats 2 s, so the four chords come round every
  // 8 s.
  const double beat = 60.0 / track.bpm;
  const double step = beat / 2;  // arpeggio in eighth notes
  const auto& chords = progression(track.minor);
  const double two_pi = 2 * std::numbers::pi;
  std::vector<float> out(total);
  for (std::size_t i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto bar = static_cast<std::size_t>(t / (4 * beat));
    const auto& chord = chords[bar % chords.size()];
    double pad = 0;
    // The pad lies an octave below the arpeggio's root. `t` runs from the start of the piece, so a
    // tone shared by two neighbouring chords carries on without a jump in phase.
    for (int offset : chord) pad += std::sin(two_pi * frequency(track.root_midi - 12 + offset) * t);
    const auto n = static_cast<std::size_t>(t / step);
    // Eight eighth notes fill a bar, the last four an octave up: root 60 with chord {0, 4, 7}
    // plays 60, 64, 67, 64, 79, 72, 76, 79.
    static constexpr int kPattern[] = {0, 1, 2, 1, 2, 0, 1, 2};
    const int note =
        track.root_midi + chord[static_cast<std::size_t>(kPattern[n % 8])] + (n % 8 >= 4 ? 12 : 0);
    const double arp = pluck(frequency(note), t - n * step);
    // Half-second fades at both ends so the loop point and the stop do not click.
    const double edge = std::min({1.0, t / 0.5, (track.seconds - t) / 0.5});
    // The pad's three sines divided by 3 stay within 0.12 and the arpeggio within 0.35 × 1.3 =
    // 0.455, so the mix stays below 0.58, inside the encoder's -1 to 1.
    out[i] = static_cast<float>(edge * (0.12 * pad / 3 + 0.35 * arp));
  }
  return out;
}

void write_seed_tracks(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int serial = 1;
  for (const SeedTrack& track : seed_catalogue()) {
    const auto file = folder / (track.file_stem + ".ogg");
    // Counted before the existence check, so a track rewritten alone gets the same serial as in a
    // full run.
    const int this_serial = serial++;
    if (std::filesystem::exists(file)) continue;
    std::string moods;
    for (const auto& m : track.moods) moods += (moods.empty() ? "" : ", ") + m;
    const std::string bytes =
        encode_vorbis(synthesise(track), kSeedSampleRate,
                      {{"TITLE", track.name}, {"ARTIST", track.artist}, {"MOOD", moods}}, this_serial);
    // Written beside the file and renamed, so a half-written track is never scanned.
    const auto part = folder / ("." + track.file_stem + ".part");
    {
      // The inner block closes the stream before the rename below, and `trunc` discards what an
      // interrupted run left in the part file.
      std::ofstream os(part, std::ios::binary | std::ios::trunc);
      os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!os) throw std::runtime_error("cannot write the music library track " + file.string());
    }
    std::filesystem::rename(part, file);
  }
}

}  // namespace pelgo::service::music
