/*
 * Decodes a picture upright, bounds its width and encodes it as a JPEG, with one size rule guiding
 * both the decoder and the final resize.
 */
#include "media/web_resize.hpp"

#include "media/decode_upright.hpp"
#include "media/export_routines.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"

namespace pelgo::media {

// Browsers show photos upright, so the width bound applies to the upright picture.
std::vector<std::uint8_t> resize_for_web(std::span<const std::uint8_t> bytes, std::uint32_t max_width,
                                         int quality) {
  const auto bound = [max_width](ImageSize full) { return width_bound_size(full, max_width); };
  Decoded d = decode_upright(bytes, {.min_size = bound}).decoded;
  // Derived from the full size, not the decoded one; a picture already decoded at the target skips
  // resampling.
  const ImageSize target = bound(d.full);
  if (target == ImageSize{d.image.width, d.image.height}) return encode_jpeg(d.image, clamp_quality(quality));
  return encode_jpeg(resize_area(d.image, target), clamp_quality(quality));
}

}  // namespace pelgo::media
