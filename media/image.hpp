#pragma once
// Decoded pictures: plain row-major 8-bit samples, 3 (RGB) or 4 (RGBA) per pixel.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pelgo::media {

// Leaves new elements default-initialised (for bytes: not written at all), so a buffer that a
// decoder fills completely is not zeroed first.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

inline bool operator==(const PixelBuffer& a, const std::vector<std::uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Rows of a picture held whole, or only its latest `rows` rows in a ring: row y is at y % rows.
template <class Byte>
struct RowsOf {
  Byte* base;
  std::size_t stride;
  std::uint32_t rows;
  Byte* at(std::uint32_t y) const { return base + std::size_t(y % rows) * stride; }
};
using RowWindow = RowsOf<std::uint8_t>;
using ConstRowWindow = RowsOf<const std::uint8_t>;

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
  PixelBuffer pixels;

  static Image blank(std::uint32_t w, std::uint32_t h, int channels) {
    Image img{w, h, channels, {}};
    img.pixels.assign(std::size_t(w) * h * channels, 0);
    return img;
  }
  // For a caller that writes every sample before reading any.
  static Image uninitialised(std::uint32_t w, std::uint32_t h, int channels) {
    Image img{w, h, channels, {}};
    img.pixels.resize(std::size_t(w) * h * channels);
    return img;
  }
  std::size_t stride() const { return std::size_t(width) * channels; }
  std::uint8_t* row(std::uint32_t y) { return pixels.data() + y * stride(); }
  const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + y * stride(); }
  RowWindow window() { return {pixels.data(), stride(), std::max<std::uint32_t>(height, 1)}; }
  ConstRowWindow window() const { return {pixels.data(), stride(), std::max<std::uint32_t>(height, 1)}; }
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

// Decoding limits. A forged header (a PNG declaring 100000 x 100000 over a few bytes) must be
// refused before anything is allocated, while real panoramas and medium-format RAW files of
// several hundred megapixels go through. Two checks do this:
// - density: the file must be large enough to hold the pixels it declares. Each format has a
//   ceiling of pixels per file byte that no real encoder reaches on a photograph; small pictures
//   (up to kFreePixels) are always let through, so tiny test images and icons never trip it;
// - memory: what will actually be decoded (after shrink-on-load) times the bytes per pixel the
//   decoder holds at its peak must stay within kMaxDecodeBytes.
inline constexpr std::uint64_t kMaxDecodeBytes = 4ull << 30;
inline constexpr std::uint64_t kFreePixels = 16'000'000;

inline std::string pixel_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height) + " pixels (" +
         std::to_string(width * height / 1'000'000) + " megapixels)";
}

// `bytes_per_pixel` is the decoder's peak holding per decoded pixel (its own buffer plus ours).
inline void check_decode_memory(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) {
  if (width == 0 || height == 0)
    throw MediaError("image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  // Each side fits in 32 bits, so the product cannot overflow 64 bits.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || width * height > kMaxDecodeBytes / bytes_per_pixel)
    throw MediaError("image of " + pixel_text(width, height) + " exceeds the decoding limit of " +
                     std::to_string(kMaxDecodeBytes >> 20) + " MiB");
}

// The declared full size against the file's length, before anything is allocated.
inline void check_declared_size(std::uint64_t width, std::uint64_t height, std::uint64_t file_bytes,
                                std::uint64_t max_pixels_per_byte) {
  if (width == 0 || height == 0)
    throw MediaError("image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu)
    throw MediaError("image of " + pixel_text(width, height) + " is not a real picture");
  const std::uint64_t pixels = width * height;
  if (pixels > kFreePixels && pixels / max_pixels_per_byte > file_bytes)
    throw MediaError("image of " + pixel_text(width, height) + " cannot be held in a file of " +
                     std::to_string(file_bytes) + " bytes: truncated or forged");
}

}  // namespace pelgo::media
