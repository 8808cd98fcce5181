/*
 * Rebuilds the picture by walking the output and fetching the source pixel for each position.
 * Every output pixel is written exactly once, which is why the buffer can start uninitialised.
 */
#include "media/orientation.hpp"

#include <cstring>
#include <utility>

namespace pelgo::media {

Image apply_orientation(Image img, int orientation) {
  if (orientation < 2 || orientation > 8) return img;
  // Values 5 to 8 exchange x and y, so the output is H wide and W high.
  const bool swap = orientation >= 5;
  const std::uint32_t W = img.width, H = img.height;
  const int C = img.channels;
  Image out = Image::uninitialised(swap ? H : W, swap ? W : H, C);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::uint8_t* d = out.row(y);
    for (std::uint32_t x = 0; x < out.width; ++x, d += C) {
      // Source pixel shown at (x, y) once upright.
      std::uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = W - 1 - x;
          break;
        case 3:
          sx = W - 1 - x;
          sy = H - 1 - y;
          break;
        case 4:
          sy = H - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        // With W = 4 and H = 3, output (0, 0) reads source (0, 2) and output (2, 0) reads source
        // (0, 0): a clockwise quarter turn.
        case 6:
          sx = y;
          sy = H - 1 - x;
          break;
        case 7:
          sx = W - 1 - y;
          sy = H - 1 - x;
          break;
        case 8:
          sx = W - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(d, img.row(sy) + std::size_t(sx) * C, C);
    }
  }
  return out;
}

}  // namespace pelgo::media
