#pragma once
// What the service measures in one photo, once, from its stored file: size and capture time,
// tone, focus, exposure, a perceptual hash and the faces found. Kept as JSON per photo; the
// album fields (cull, shot type, ranks, duplicates, moments) are judged from these.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::albums {

// Fractions of the upright picture.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

struct PhotoSignals {
  int width = 0, height = 0;               // stored pixels, upright
  std::optional<std::string> captured_at;  // ISO time from EXIF (no zone: camera time)
  double brightness = 0;                   // mean luma, 0..1
  double contrast = 0;                     // luma standard deviation, 0..1
  double colourfulness = 0;                // mean chroma (max - min of RGB), 0..1
  bool black_and_white = false;
  std::string dominant_tone;      // "warm", "cool", "neutral" or "monochrome"
  double sharpness = 0;           // Laplacian variance in the sharpest of 4 x 4 tiles
  double edge_density = 0;        // share of pixels on a strong edge
  double clipped_highlights = 0;  // share of pixels at luma >= 250
  double crushed_shadows = 0;     // share of pixels at luma <= 5
  std::uint64_t phash = 0;        // 64-bit DCT hash
  std::vector<Box> faces;         // largest first
  std::string faces_direction;    // "forward", "left", "right"; empty without faces
};

nlohmann::json to_json(const PhotoSignals& s);
PhotoSignals signals_from_json(const nlohmann::json& j);

int hamming_distance(std::uint64_t a, std::uint64_t b);

}  // namespace pelgo::service::albums
