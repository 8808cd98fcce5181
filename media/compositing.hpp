#pragma once
// Per-pixel arithmetic of the watermark, on straight (not premultiplied) 8-bit RGBA.
#include <algorithm>
#include <cstdint>

namespace pelgo::media {

// Text stroke: every channel, alpha included, becomes colour * c + old * (1 - c), clamped and
// truncated; c is the glyph coverage (0-255 scaled to 0-1).
inline void blend_coverage(std::uint8_t* px, const std::uint8_t colour[4], std::uint8_t coverage) {
  const double c = coverage / 255.0;
  for (int i = 0; i < 4; ++i) {
    // The epsilon keeps exact results (70 over 70) from truncating to one less.
    const double v = colour[i] * c + px[i] * (1.0 - c) + 1e-9;
    px[i] = std::uint8_t(std::clamp(v, 0.0, 255.0));
  }
}

// Porter-Duff "over": src drawn over dst, rounded to the nearest value.
inline void composite_over(std::uint8_t* dst, const std::uint8_t* src) {
  if (src[3] == 0) return;
  const double sa = src[3] / 255.0, da = dst[3] / 255.0;
  const double oa = sa + da * (1.0 - sa);
  for (int i = 0; i < 3; ++i) {
    const double v = (src[i] * sa + dst[i] * da * (1.0 - sa)) / oa;
    dst[i] = std::uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
  }
  dst[3] = std::uint8_t(std::clamp(oa * 255.0 + 0.5, 0.0, 255.0));
}

}  // namespace pelgo::media
