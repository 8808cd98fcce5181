/*
 * Settles the format, reads the EXIF orientation, decodes, then turns the pixels and the stored
 * size so the two agree. The orientation has to be known before decoding, because the shrink rule
 * is stated in upright terms.
 */
#include "media/decode_upright.hpp"

#include <utility>

#include "media/codec_table.hpp"
#include "media/orientation.hpp"

namespace pelgo::media {

namespace {

ImageSize turned(ImageSize s) { return {s.height, s.width}; }

[[noreturn]] void unsupported() { throw MediaError("not a supported image format"); }

RasterFormat format_of(Bytes data, const std::optional<std::filesystem::path>& path) {
  const auto sniffed = format_from_signature(data);
  if (!path) {
    if (!sniffed) unsupported();
    return *sniffed;
  }
  const auto named = format_from_extension(*path);
  if (sniffed == RasterFormat::Tiff && named != RasterFormat::Tiff)
    throw MediaError("TIFF-based camera file");
  // Content outranks the name: PNG bytes in a.jpg decode as PNG.
  if (sniffed) return *sniffed;
  if (!named) unsupported();
  return *named;
}

}  // namespace

UprightPicture decode_upright(Bytes data, const UprightOptions& options) {
  const RasterFormat format = format_of(data, options.path);
  UprightPicture out;
  if (format != RasterFormat::Heif) out.exif = read_exif(data);
  const int orientation = out.exif.orientation;
  const bool swap = swaps_sides(orientation);
  // The caller's minimum is upright; the decoder sees the stored picture.
  ShrinkRule stored_min;
  // With swapped sides, a stored 4000x3000 reaches the caller's rule as 3000x4000, and its answer
  // 1200x1600 goes back as 1600x1200. An empty rule is passed on empty, since a wrapper around it
  // would look set and throw when called.
  if (options.min_size && swap)
    stored_min = [&](ImageSize stored) { return turned(options.min_size(turned(stored))); };
  else
    stored_min = options.min_size;
  Decoded d = decode_raster(data, format, 3, stored_min);
  if (swap) d.full = turned(d.full);
  d.image = apply_orientation(std::move(d.image), orientation);
  out.decoded = std::move(d);
  return out;
}

}  // namespace pelgo::media
