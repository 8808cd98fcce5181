#pragma once
// The JSON the studio's gallery rows answer: the list of galleries grouped by booking,
// one gallery's detail (files, client activity, design, counts), a collection inside its
// booking (with the payment lock), and the design fields.
#include <cstdint>
#include <optional>
#include <string>

#include "galleries/galleries_store.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

struct GalleryListQuery {
  std::string viewer_id;
  // Only the galleries a membership (team invite id) gives the viewer in its studio.
  std::optional<std::string> membership_id;
  std::optional<std::string> status, q;
  std::int64_t limit = 20, skip = 0;
};

// {items: [{booking, events}], total, has_more}; paged by gallery, grouped by booking.
Json gallery_list_json(Context& ctx, const GalleryListQuery& query);
Json gallery_detail_json(Context& ctx, const GalleryRecord& gallery, const BookingRef& booking,
                         bool viewer_is_owner);
Json collection_json(Context& ctx, const GalleryRecord& gallery, const BookingRef& booking);
// The design fields, with the details of the music the gallery plays now.
Json design_json(Context& ctx, const GalleryRecord& gallery);
Json cover_json(const GalleryCoverRecord& cover);

}  // namespace pelgo::service
