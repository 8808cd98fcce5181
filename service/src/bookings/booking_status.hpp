#pragma once
// Where a booking stands: moves between the pipeline groups (and restoring a cancelled one),
// cancelling, and approving or declining a booking the client made themselves. The studio
// asks for a group; the service picks the status.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_booking_status_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
