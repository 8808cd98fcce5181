#include "images/resizer.hpp"

namespace pelgo::service {

WebImage resize_for_web(std::string_view bytes, const std::string& content_type, int /*width*/, int /*quality*/) {
  return {std::string(bytes), content_type};
}

}  // namespace pelgo::service
