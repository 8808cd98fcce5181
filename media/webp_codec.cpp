#include <webp/decode.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {
// Lossless frames can code long runs in a few bits; no photograph comes near this.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;
}  // namespace

bool looks_like_webp(Bytes data) { return has_magic(data, 0, "RIFF") && has_magic(data, 8, "WEBP"); }

ImageSize webp_size(Bytes data) {
  int w = 0, h = 0;
  if (data.empty()) throw MediaError("file is empty");
  if (!WebPGetInfo(data.data(), data.size(), &w, &h)) throw MediaError("not a readable WebP image");
  return {std::uint32_t(w), std::uint32_t(h)};
}

Image decode_webp(Bytes data, int channels) {
  ImageSize size = webp_size(data);
  check_declared_size(size.width, size.height, data.size(), kMaxPixelsPerByte);
  // Lossless frames keep a 32-bit copy of the picture besides our buffer.
  check_decode_memory(size.width, size.height, 4 + std::uint64_t(channels));
  Image img = Image::uninitialised(size.width, size.height, channels);
  auto* ok = channels == 4 ? WebPDecodeRGBAInto(data.data(), data.size(), img.pixels.data(),
                                                img.pixels.size(), int(img.stride()))
                           : WebPDecodeRGBInto(data.data(), data.size(), img.pixels.data(), img.pixels.size(),
                                               int(img.stride()));
  if (!ok) throw MediaError("corrupt WebP image");
  return img;
}

}  // namespace pelgo::media
