// stb_image serves the small formats: BMP, TGA, PNM and Radiance HDR. Formats with a decoder of
// their own are compiled out.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_GIF
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
// Bounds each side at 1048576 pixels inside stb; the area has its own limit in decode_stb. A 20000
// x 20000 picture passes here but fails there, at 400 megapixels.
#define STBI_MAX_DIMENSIONS (1 << 20)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>
#include <memory>
#include <string>

#include "media/codecs.hpp"

namespace pelgo::media {

// Parses the header without decoding pixels. decode_stb calls it first and so relies on its
// refusal of empty input.
ImageSize stb_size(Bytes data) {
  if (data.empty()) throw MediaError("file is empty");
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data.data(), int(data.size()), &w, &h, &n))
    throw MediaError(std::string("not a readable image: ") + stbi_failure_reason());
  return {std::uint32_t(w), std::uint32_t(h)};
}

Image decode_stb(Bytes data, int channels) {
  ImageSize size = stb_size(data);
  check_pixel_limit(size.width, size.height);
  int w = 0, h = 0, n = 0;
  // stb converts to `channels` samples per pixel, while n receives the file's own count; the copy
  // below must therefore be sized with `channels`. The buffer belongs to stb and has to go back
  // through stbi_image_free.
  std::unique_ptr<stbi_uc, void (*)(void*)> px(stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &n, channels),
                                               stbi_image_free);
  if (!px) throw MediaError(std::string("corrupt image: ") + stbi_failure_reason());
  Image img{std::uint32_t(w), std::uint32_t(h), channels, {}};
  img.pixels.assign(px.get(), px.get() + std::size_t(w) * h * channels);
  return img;
}

}  // namespace pelgo::media
