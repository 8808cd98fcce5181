#include "media/web_resize.hpp"

#include "media/codecs.hpp"
#include "media/exif_reader.hpp"
#include "media/orientation.hpp"
#include "media/raster_format.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"
#include "media/export_routines.hpp"

namespace pelgo::media {

// Browsers show photos upright, so the EXIF orientation is applied before the width bound.
std::vector<std::uint8_t> resize_for_web(std::span<const std::uint8_t> bytes, std::uint32_t max_width, int quality) {
  const auto format = format_from_signature(bytes);
  if (!format) throw MediaError("not a supported image format");
  const int orientation = *format == RasterFormat::Heif ? 1 : read_exif(bytes).orientation;
  const bool swapped = orientation >= 5;
  Decoded d = decode_raster(bytes, *format, 3, [&](ImageSize full) {
    if (!swapped) return width_bound_size(full, max_width);
    const ImageSize up = width_bound_size({full.height, full.width}, max_width);
    return ImageSize{up.height, up.width};
  });
  Image img = apply_orientation(std::move(d.image), orientation);
  const ImageSize full = swapped ? ImageSize{d.full.height, d.full.width} : d.full;
  const ImageSize target = width_bound_size(full, max_width);
  if (!(target == ImageSize{img.width, img.height})) img = resize_area(img, target);
  return encode_jpeg(img, clamp_quality(quality));
}

}  // namespace pelgo::media
