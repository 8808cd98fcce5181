/*
 * Reads PNGs through libpng's simplified API and holds convert_channels, which the GIF decoder
 * uses too. Constructing a PngReader parses the header, which is all png_size needs; decode_png
 * then checks the size, selects RGBA and reads the pixels into a matching buffer.
 */
#include <cstring>
#include <string>

#include <png.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// png_image owns libpng's state; png_image_free is safe to call more than once.
struct PngReader {
  png_image image{};
  explicit PngReader(Bytes data) {
    // libpng refuses a png_image whose version is not set, and expects the other fields zeroed.
    image.version = PNG_IMAGE_VERSION;
    if (data.empty()) throw MediaError("file is empty");
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
      throw MediaError(std::string("not a readable PNG: ") + image.message);
  }
  ~PngReader() { png_image_free(&image); }
  // A copy would point at the same libpng state, and both destructors would free it.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

}  // namespace

ImageSize png_size(Bytes data) {
  PngReader r(data);
  return {r.image.width, r.image.height};
}

Image decode_png(Bytes data, int channels) {
  PngReader r(data);
  check_pixel_limit(r.image.width, r.image.height);
  // Read with alpha and drop it ourselves: asking libpng for RGB would composite instead.
  r.image.format = PNG_FORMAT_RGBA;
  Image img = Image::blank(r.image.width, r.image.height, 4);
  // A row stride of 0 means tightly packed rows, which is how Image stores them.
  if (!png_image_finish_read(&r.image, nullptr, img.pixels.data(), 0, nullptr))
    throw MediaError(std::string("corrupt PNG: ") + r.image.message);
  return convert_channels(std::move(img), channels);
}

// Going from 4 to 3 channels drops alpha without blending, so a transparent pixel shows its stored
// colour; going from 3 to 4 makes each pixel opaque.
Image convert_channels(Image img, int channels) {
  if (img.channels == channels) return img;
  Image out = Image::blank(img.width, img.height, channels);
  const std::size_t n = std::size_t(img.width) * img.height;
  const std::uint8_t* s = img.pixels.data();
  std::uint8_t* d = out.pixels.data();
  for (std::size_t i = 0; i < n; ++i, s += img.channels, d += channels) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (channels == 4) d[3] = img.channels == 4 ? s[3] : 255;
  }
  return out;
}

}  // namespace pelgo::media
