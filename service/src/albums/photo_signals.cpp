/*
 * Converts a photo's measurements to and from the JSON they are kept as, and compares perceptual
 * hashes. The two conversions must agree on each key: a key missing when read becomes a default
 * without any error, so renaming one on a single side silently loses that value.
 */
#include "albums/photo_signals.hpp"

#include <bit>
#include <cstdio>

namespace pelgo::service::albums {

using Json = nlohmann::json;

Json to_json(const PhotoSignals& s) {
  Json faces = Json::array();
  for (const Box& b : s.faces) faces.push_back({b.x, b.y, b.w, b.h});
  // Sixteen hex digits and the terminating zero.
  char hash[17];
  // Hex text keeps all 64 bits exact for readers that hold numbers as doubles. A hash of 255
  // becomes "00000000000000ff".
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(s.phash));
  Json j = {{"width", s.width},
            {"height", s.height},
            {"brightness", s.brightness},
            {"contrast", s.contrast},
            {"colourfulness", s.colourfulness},
            {"black_and_white", s.black_and_white},
            {"dominant_tone", s.dominant_tone},
            {"sharpness", s.sharpness},
            {"edge_density", s.edge_density},
            {"clipped_highlights", s.clipped_highlights},
            {"crushed_shadows", s.crushed_shadows},
            {"phash", hash},
            {"faces", faces},
            {"faces_direction", s.faces_direction}};
  // Left out when unknown; reading then leaves it unset.
  if (s.captured_at) j["captured_at"] = *s.captured_at;
  return j;
}

PhotoSignals signals_from_json(const Json& j) {
  PhotoSignals s;
  s.width = j.value("width", 0);
  s.height = j.value("height", 0);
  if (auto it = j.find("captured_at"); it != j.end() && it->is_string())
    s.captured_at = it->get<std::string>();
  s.brightness = j.value("brightness", 0.0);
  s.contrast = j.value("contrast", 0.0);
  s.colourfulness = j.value("colourfulness", 0.0);
  s.black_and_white = j.value("black_and_white", false);
  s.dominant_tone = j.value("dominant_tone", "");
  s.sharpness = j.value("sharpness", 0.0);
  s.edge_density = j.value("edge_density", 0.0);
  s.clipped_highlights = j.value("clipped_highlights", 0.0);
  s.crushed_shadows = j.value("crushed_shadows", 0.0);
  // Base 16 matches the writer. Text that does not start with a hex number makes stoull throw.
  s.phash = std::stoull(j.value("phash", "0"), nullptr, 16);
  // Entries that are not arrays of four are skipped. The stored order is kept, because judge_photo
  // takes the first face as the largest.
  if (auto it = j.find("faces"); it != j.end() && it->is_array())
    for (const Json& f : *it)
      if (f.is_array() && f.size() == 4)
        s.faces.push_back({f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()});
  s.faces_direction = j.value("faces_direction", "");
  return s;
}

// The number of differing bits: 0 for equal hashes, 64 for opposite ones.
int hamming_distance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace pelgo::service::albums
