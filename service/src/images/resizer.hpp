#pragma once
// The image host's one resizing step: an image no wider than `width`, encoded at
// `quality`. For now the stored bytes are served unchanged; real resampling plugs in here.
#include <string>
#include <string_view>

namespace pelgo::service {

struct WebImage {
  std::string bytes;
  std::string content_type;
};

WebImage resize_for_web(std::string_view bytes, const std::string& content_type, int width, int quality);

}  // namespace pelgo::service
