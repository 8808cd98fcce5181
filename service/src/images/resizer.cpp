/*
 * Passes stored image bytes to the media library and returns the result as JPEG. Any standard
 * exception from there becomes a 422 for the client, while its detail goes only to stderr.
 */
#include "images/resizer.hpp"

#include <cstdint>
#include <cstdio>
#include <span>

#include "http/http_error.hpp"
#include "media/web_resize.hpp"

namespace pelgo::service {

WebImage resize_for_web(std::string_view bytes, int width, int quality) {
  try {
    auto out = media::resize_for_web(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        static_cast<std::uint32_t>(width), quality);
    return {std::string(out.begin(), out.end()), "image/jpeg"};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[image-host] could not resize a stored image: %s\n", e.what());
    throw HttpError(422, "The stored image could not be read");
  }
}

}  // namespace pelgo::service
