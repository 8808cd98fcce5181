#pragma once
// The studio's gallery rows: the list ("/selections" and a membership's "/events"), one
// gallery's detail, settings, design, cover, order and move; the collections of a booking
// ("/bookings/{id}/events"), standalone collections, the booking's gallery settings with
// its download PIN, publishing, and the studio's gallery defaults.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_gallery_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
