#pragma once
// Resizing for the image host of the stand-in service: encoded image bytes in, a JPEG no wider
// than `max_width` out (0 keeps the width). Depends on nothing beyond pelgo_media.
#include <cstdint>
#include <span>
#include <vector>

namespace pelgo::media {

// Throws std::runtime_error when the bytes are not a readable image.
std::vector<std::uint8_t> resize_for_web(std::span<const std::uint8_t> bytes, std::uint32_t max_width,
                                         int quality);

}  // namespace pelgo::media
