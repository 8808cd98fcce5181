#pragma once
// Pre-made web renditions beside a stored photo: "<key>.r-display.jpg", ".r-locked_display",
// ".r-thumb" and ".r-locked_thumb" (the desktop program's rendition table). The program
// uploads them after a photo; when one is asked for and was never stored (an upload cut
// short), all four are made here from the photo with the program's own rendition code and
// stored the same way, so a gallery that names its renditions never shows a hole.
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

#include "objects/object_store.hpp"

namespace pelgo::service {

struct RenditionAddress {
  std::string original_key;
  std::string name;
};

// Splits "<key>.r-<name>.jpg" when the name is one of the table's.
std::optional<RenditionAddress> parse_rendition_key(std::string_view key);

class RenditionMaker {
 public:
  explicit RenditionMaker(ObjectStore& objects) : objects_(objects) {}
  // The stored rendition, made first when missing; nullopt when the original is not a
  // stored image. Throws HttpError 413 (original too large) or 422 (unreadable).
  std::optional<ObjectInfo> rendition(const RenditionAddress& address);

 private:
  ObjectStore& objects_;
  std::counting_semaphore<2> makers_{2};
};

}  // namespace pelgo::service
