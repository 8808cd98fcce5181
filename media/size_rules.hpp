#pragma once
// The two size rules of the exports; both only ever shrink.
#include <algorithm>
#include <cmath>

#include "media/image.hpp"

namespace pelgo::media {

// Width bound of the export: the width becomes `max_width`, the height follows with the same
// factor (32-bit float, truncated). 0 means unbounded. The height never drops to 0.
inline ImageSize width_bound_size(ImageSize s, std::uint32_t max_width) {
  if (max_width == 0 || s.width <= max_width) return s;
  const float scale = float(s.width) / float(max_width);
  const auto h = static_cast<std::uint32_t>(float(s.height) / scale);
  return {max_width, std::max<std::uint32_t>(1, h)};
}

// Long-edge fit of proofs and renditions (64-bit float, rounded half away from zero, never
// below 1 pixel).
inline ImageSize long_edge_fit_size(ImageSize s, std::uint32_t bound) {
  const std::uint32_t m = std::max(s.width, s.height);
  if (bound >= m) return s;
  const double f = double(bound) / double(m);
  auto side = [&](std::uint32_t v) {
    return std::max<std::uint32_t>(1, std::uint32_t(std::round(double(v) * f)));
  };
  return {side(s.width), side(s.height)};
}

inline bool operator==(ImageSize a, ImageSize b) { return a.width == b.width && a.height == b.height; }

}  // namespace pelgo::media
