#pragma once
// Photobook picks of a booking ("/bookings/{id}/moments"): the studio turns them on with a
// photo limit (4 to 30), changes the limit, reopens submitted picks, or turns them off,
// which clears the picks. GET answers {moments} or {moments: null} while they are off.
// Reading needs the booking's "canViewGallery", changing "canManageEvents".
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_booking_moments_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
