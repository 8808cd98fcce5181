#pragma once
// Which raster decoder reads a file: by its extension, or by its first bytes.
#include <filesystem>
#include <optional>

#include "media/codecs.hpp"

namespace pelgo::media {

enum class RasterFormat { Jpeg, Png, Tiff, Webp, Gif, Heif, Bmp, Tga, Pnm, Hdr, Farbfeld, Ico, Exr };

std::optional<RasterFormat> format_from_extension(const std::filesystem::path& path);
std::optional<RasterFormat> format_from_signature(Bytes data);

// Decodes with the decoder of `format`. Only JPEG honours the shrink rule.
Decoded decode_raster(Bytes data, RasterFormat format, int channels, const ShrinkRule& rule = {});
// Width and height from the header alone.
ImageSize raster_size(Bytes data, RasterFormat format);

}  // namespace pelgo::media
