#pragma once
// Who may do what with a gallery: whoever may see its booking's galleries (the studio, or a
// member with "canViewGallery" whose collections include it), then what they need beyond
// seeing. A gallery the caller may not see answers 404, so ids of other studios reveal nothing.
#include <optional>
#include <string>

#include "bookings/booking_access.hpp"
#include "galleries/galleries_store.hpp"

namespace pelgo::service {

struct ReachedGallery {
  GalleryRecord gallery;
  BookingRef booking;
  BookingAccess access;
};

// 404 "Gallery not found" for an unknown gallery, one outside `booking_id` (when given) or
// one the user may not see; 403 when they may see it but do not meet `need`.
ReachedGallery reach_gallery(Database& db, const GalleryStore& galleries, const std::string& user_id,
                             const std::string& gallery_id, BookingNeed need,
                             const std::optional<std::string>& booking_id = std::nullopt);

}  // namespace pelgo::service
