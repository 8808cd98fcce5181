#pragma once
// The work of the three export commands, run on a blocking worker. Failures throw MediaError
// carrying the exact text the command reports (before any command-level wrapper).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/image.hpp"

namespace pelgo::media {

struct EncodedJpeg {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Rendition {
  std::string name;
  std::vector<std::uint8_t> jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct RenditionRow {
  const char* name;
  std::uint32_t long_edge;
  int quality;
};
inline constexpr RenditionRow kRenditions[] = {
    {"display", 1600, 90}, {"locked_display", 900, 78}, {"thumb", 800, 85}, {"locked_thumb", 520, 72}};
inline constexpr std::uint32_t kProofLongEdge = 1280;
inline constexpr int kProofQuality = 82;

// JPEG quality as the encoder takes it: 0 counts as 1, above 100 as 100.
inline int clamp_quality(int q) { return q < 1 ? 1 : q > 100 ? 100 : q; }

// Develop with the width bound, watermark when a label is given, encode.
EncodedJpeg export_photo(const std::string& path, std::uint32_t max_width, int quality,
                         const std::optional<std::string>& label, bool show_logo);

// Develop at full size, fit the long edge to 1280, encode at 82.
EncodedJpeg make_proof(const std::string& path);

// Decode upright (EXIF orientation applied), then the rendition chain, each from the previous.
std::vector<Rendition> make_renditions(const std::string& path);

}  // namespace pelgo::media
