#pragma once
// The team members a studio adds to one booking, with their permission flags and,
// optionally, the galleries of the booking they are limited to. A member then sees the
// booking as shared (see booking_access.hpp).
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_booking_member_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
