#include "media/develop.hpp"

#include "media/codec_table.hpp"
#include "media/file_bytes.hpp"
#include "media/raw_develop.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"

namespace pelgo::media {

namespace {
// LibRaw also knows some headerless sensor dumps by their byte count alone, so an ordinary
// picture of such a size would be developed as noise. Camera files are TIFF-based or have
// containers of their own, so a file whose first bytes name another raster format is not one.
bool may_be_raw(Bytes data) {
  const auto format = format_from_signature(data);
  return !format || *format == RasterFormat::Tiff;
}
}  // namespace

Decoded develop_source(const std::filesystem::path& path, Bytes data, const ShrinkRule& rule) {
  if (auto raw = may_be_raw(data) ? develop_raw(data) : std::nullopt) {
    ImageSize full{raw->width, raw->height};
    return {std::move(*raw), full};
  }
  auto format = format_from_extension(path);
  if (!format) {
    if (data.empty()) throw MediaError("file is empty");
    throw MediaError("the file extension is not a supported image format");
  }
  return decode_raster(data, *format, 3, rule);
}

Image develop(const std::filesystem::path& path, std::uint32_t max_width) {
  return develop(path, read_file_bytes(path), max_width);
}

Image develop(const std::filesystem::path& path, std::vector<std::uint8_t> data, std::uint32_t max_width) {
  Decoded d = [&] {
    // The file's bytes go as soon as they are decoded, before the reduction allocates.
    const auto held = std::move(data);
    return develop_source(path, held,
                          [max_width](ImageSize full) { return width_bound_size(full, max_width); });
  }();
  const ImageSize target = width_bound_size(d.full, max_width);
  if (target == ImageSize{d.image.width, d.image.height}) return std::move(d.image);
  return resize_area(d.image, target);
}

}  // namespace pelgo::media
