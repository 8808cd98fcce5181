/*
 * Reads WebP images with libwebp. decode_webp takes the size from webp_size, checks it and
 * allocates the image, and libwebp then writes straight into that buffer.
 */
#include <webp/decode.h>

#include "media/codecs.hpp"

namespace pelgo::media {

ImageSize webp_size(Bytes data) {
  int w = 0, h = 0;
  if (data.empty()) throw MediaError("file is empty");
  if (!WebPGetInfo(data.data(), data.size(), &w, &h)) throw MediaError("not a readable WebP image");
  return {std::uint32_t(w), std::uint32_t(h)};
}

Image decode_webp(Bytes data, int channels) {
  ImageSize size = webp_size(data);
  check_pixel_limit(size.width, size.height);
  Image img = Image::blank(size.width, size.height, channels);
  // Both calls return null on failure, including when the buffer is too small for the picture.
  auto* ok = channels == 4 ? WebPDecodeRGBAInto(data.data(), data.size(), img.pixels.data(), img.pixels.size(), int(img.stride()))
                           : WebPDecodeRGBInto(data.data(), data.size(), img.pixels.data(), img.pixels.size(), int(img.stride()));
  if (!ok) throw MediaError("corrupt WebP image");
  return img;
}

}  // namespace pelgo::media
