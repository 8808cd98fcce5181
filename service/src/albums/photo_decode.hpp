#pragma once
// A stored photo read for analysis: decoded small (JPEG shrinks on load), turned upright by
// its EXIF orientation, with its full upright size and the EXIF capture time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "media/image.hpp"

namespace pelgo::service::albums {

// Long edge of the picture the measurements run on: enough for faces of a few percent of the
// frame, small enough for a few milliseconds per measurement.
inline constexpr std::uint32_t kAnalysisEdge = 512;

struct AnalysisPicture {
  media::Image rgb;  // upright, long edge at most kAnalysisEdge
  int width = 0, height = 0;
  std::optional<std::string> captured_at;  // "YYYY-MM-DDTHH:MM:SS"
};

// Throws media::MediaError when the bytes are not a readable raster image.
AnalysisPicture decode_for_analysis(std::span<const std::uint8_t> bytes);

// EXIF "YYYY:MM:DD HH:MM:SS" as ISO time; nothing for anything else.
std::optional<std::string> exif_time_to_iso(const std::string& exif);

}  // namespace pelgo::service::albums
