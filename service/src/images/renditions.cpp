/*
 * Recognises storage keys that name a rendition and fills in renditions that are missing. A key is
 * first split into the photo's key and a rendition name; the maker then checks the photo, waits
 * for a free slot, renders the whole set and stores each image beside the photo under the photo's
 * owner. Later requests find the stored objects and need no decoding.
 */
#include "images/renditions.hpp"

#include <cstdio>

#include "http/http_error.hpp"
#include "images/resizer.hpp"
#include "media/export_routines.hpp"

namespace pelgo::service {

std::optional<RenditionAddress> parse_rendition_key(std::string_view key) {
  constexpr std::string_view kSuffix = ".jpg", kMarker = ".r-";
  if (!key.ends_with(kSuffix)) return std::nullopt;
  const std::string_view stem = key.substr(0, key.size() - kSuffix.size());
  // The last marker counts, so "a.r-b.r-thumb.jpg" splits into "a.r-b" and "thumb". A marker at
  // position 0 would leave an empty photo key, so it is refused.
  const auto marker = stem.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  const std::string_view name = stem.substr(marker + kMarker.size());
  for (const auto& row : media::kRenditions)
    if (name == row.name) return RenditionAddress{std::string(stem.substr(0, marker)), std::string(name)};
  return std::nullopt;
}

std::optional<ObjectInfo> RenditionMaker::rendition(const RenditionAddress& address) {
  const std::string key = address.original_key + ".r-" + address.name + ".jpg";
  auto original = objects_.stat(address.original_key);
  if (!original || original->content_type.rfind("image/", 0) != 0) return std::nullopt;
  if (original->size > kMaxResizeInput) throw HttpError(413, "The image is too large to make renditions of");
  // At most two requests render at once; others block here. `release` is built right after the
  // slot is taken, so every later return or throw gives it back.
  makers_.acquire();
  struct Release {
    std::counting_semaphore<2>& s;
    ~Release() { s.release(); }
  } release{makers_};
  if (auto made = objects_.stat(key)) return made;  // made while this request waited
  std::vector<media::Rendition> renditions;
  try {
    renditions = media::make_renditions(original->file.string());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[image-host] no renditions of a stored image: %s\n", e.what());
    throw HttpError(422, "The stored image could not be read");
  }
  const std::string owner = owner_of_key(address.original_key);
  std::optional<ObjectInfo> asked;
  // The whole set is stored, not just the rendition asked for, so a request for a sibling finds it
  // ready. `asked` stays empty if no result carries the requested name.
  for (const auto& r : renditions) {
    const std::string_view bytes(reinterpret_cast<const char*>(r.jpeg.data()), r.jpeg.size());
    ObjectInfo info =
        objects_.put(address.original_key + ".r-" + r.name + ".jpg", bytes, "image/jpeg", owner);
    if (r.name == address.name) asked = std::move(info);
  }
  return asked;
}

}  // namespace pelgo::service
