#pragma once
// Generated stand-in photographs for the demo studio: a sky-to-ground gradient with a
// low sun and hills, varied by a seed, encoded as JPEG.
#include <cstdint>
#include <string>

namespace pelgo::service {

std::string sample_photo_jpeg(int width, int height, std::uint32_t seed);

}  // namespace pelgo::service
