// The RAW developer, which sees every file before the raster decoders do.
#include "input_fields.hpp"
#include "media/raw_develop.hpp"

using namespace pelgo::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    if (auto img = develop_raw(Bytes(data, size)))
      pelgo::fuzz::require(img->width > 0 && img->height > 0 &&
                           img->pixels.size() == img->stride() * img->height);
  } catch (const MediaError&) {
  }
  return 0;
}
