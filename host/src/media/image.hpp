#pragma once
// Decoded pictures: plain row-major 8-bit samples, 3 (RGB) or 4 (RGBA) per pixel.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelgo::media {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
  std::vector<std::uint8_t> pixels;

  static Image blank(std::uint32_t w, std::uint32_t h, int channels) {
    Image img{w, h, channels, {}};
    img.pixels.assign(std::size_t(w) * h * channels, 0);
    return img;
  }
  std::size_t stride() const { return std::size_t(width) * channels; }
  std::uint8_t* row(std::uint32_t y) { return pixels.data() + y * stride(); }
  const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + y * stride(); }
};

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A decoder or encoder refusing its input; the text is what the user sees after the prefix.
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decoders refuse pictures above this many pixels before allocating them, so a forged header
// (a PNG declaring 100000 x 100000) costs nothing. 200 MP covers every camera sold today.
inline constexpr std::uint64_t kMaxDecodedPixels = 200'000'000;

inline void check_pixel_limit(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) throw MediaError("image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  if (width * height > kMaxDecodedPixels)
    throw MediaError("image of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels exceeds the limit of " + std::to_string(kMaxDecodedPixels / 1'000'000) + " megapixels");
}

}  // namespace pelgo::media
