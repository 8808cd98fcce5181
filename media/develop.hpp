#pragma once
// The develop step shared by every export: RAW first, then the raster decoder the extension
// names; 8-bit sRGB RGB out.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "media/codecs.hpp"

namespace pelgo::media {

// RAW comes out upright; other formats keep their stored orientation (an EXIF tag is not
// applied). `rule` lets a JPEG shrink on load.
Decoded develop_source(const std::filesystem::path& path, Bytes data, const ShrinkRule& rule = {});

// Develops the file and bounds its width (0 = no bound) with an area-weighted reduction.
Image develop(const std::filesystem::path& path, std::uint32_t max_width);
// The same over the file's bytes already read; they are released once decoded.
Image develop(const std::filesystem::path& path, std::vector<std::uint8_t> data, std::uint32_t max_width);

}  // namespace pelgo::media
