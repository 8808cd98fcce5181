/*
 * Reads farbfeld pictures, whose 16-byte header holds the magic, then width and height as
 * big-endian 32-bit numbers. The decoder gets its size through the same check that serves callers
 * wanting the size alone.
 */
#include "media/codecs.hpp"

namespace pelgo::media {

namespace {
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

bool looks_like_farbfeld(Bytes data) { return has_magic(data, 0, "farbfeld"); }

ImageSize farbfeld_size(Bytes data) {
  if (data.size() < 16 || !looks_like_farbfeld(data)) throw MediaError("not a farbfeld image");
  return {be32(data.data() + 8), be32(data.data() + 12)};
}

// 16-bit big-endian RGBA samples; the high byte is the 8-bit value.
Image decode_farbfeld(Bytes data, int channels) {
  ImageSize size = farbfeld_size(data);
  // Passing this bounds width times height by the larger of kFreePixels and the file length, so
  // the multiplication by 8 below cannot wrap.
  check_declared_size(size.width, size.height, data.size(), 1);
  const std::uint64_t need = 16 + std::uint64_t(size.width) * size.height * 8;
  if (data.size() < need) throw MediaError("truncated farbfeld image");
  check_decode_memory(size.width, size.height, std::uint64_t(channels));
  Image img = Image::uninitialised(size.width, size.height, channels);
  const std::uint8_t* s = data.data() + 16;
  std::uint8_t* d = img.pixels.data();
  for (std::size_t i = 0, n = std::size_t(size.width) * size.height; i < n; ++i, s += 8, d += channels)
    for (int c = 0; c < channels; ++c) d[c] = s[c * 2];
  return img;
}

}  // namespace pelgo::media
