/*
 * Looks up the gallery, then the caller's access to its booking, then the caller's need, so a 403
 * can only reach someone already allowed to see the gallery.
 */
#include "galleries/gallery_access.hpp"

namespace pelgo::service {

ReachedGallery reach_gallery(Database& db, const GalleryStore& galleries, const std::string& user_id,
                             const std::string& gallery_id, BookingNeed need,
                             const std::optional<std::string>& booking_id) {
  auto g = galleries.gallery(gallery_id);
  if (!g || (booking_id && g->booking_id != *booking_id)) throw HttpError(404, "Gallery not found");
  BookingAccess access;
  try {
    access = reach_booking(db, user_id, g->booking_id, kSharedWith);
  } catch (const HttpError&) {
    // Replaces whatever reach_booking answered, so its status and text do not show that the
    // gallery exists.
    throw HttpError(404, "Gallery not found");
  }
  if (!access.sees_gallery(g->id) || !access.may("canViewGallery")) throw HttpError(404, "Gallery not found");
  if (!need.met_by(access)) throw HttpError(403, "You don't have permission to change this gallery");
  return {*g, *galleries.booking(g->booking_id), access};
}

}  // namespace pelgo::service
