#pragma once
// The image host's one resizing step: a JPEG no wider than `width` at `quality`, made with
// the desktop host's own media code so the service shows what the program would.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelgo::service {

// Stored images above this are not decoded for resizing.
inline constexpr std::uint64_t kMaxResizeInput = 100ull << 20;

struct WebImage {
  std::string bytes;
  std::string content_type;
};

// Throws HttpError 422 when the stored bytes are not a readable image.
WebImage resize_for_web(std::string_view bytes, int width, int quality);

}  // namespace pelgo::service
