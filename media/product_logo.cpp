/*
 * Looks up the embedded PNG, decodes it to four channels and keeps the result for the life of the
 * process.
 */
#include "media/product_logo.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "media/codecs.hpp"

namespace pelgo::embedded {
const std::map<std::string, std::string_view>& media_logo_table();
}

namespace pelgo::media {

namespace {
std::optional<Image> load_logo() {
  try {
    const auto& table = embedded::media_logo_table();
    auto it = table.find("/logo.png");
    if (it == table.end()) throw MediaError("logo.png is not embedded");
    Bytes png(reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
    return decode_png(png, 4);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[watermark] Failed to decode embedded logo: %s\n", e.what());
    return std::nullopt;
  }
}
}  // namespace

const Image* product_logo() {
  // The static is initialised once, even with concurrent first callers. A failure is kept too, so
  // later calls return nullptr without retrying or logging again.
  static const std::optional<Image> logo = load_logo();
  return logo ? &*logo : nullptr;
}

}  // namespace pelgo::media
