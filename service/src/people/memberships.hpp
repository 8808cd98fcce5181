#pragma once
// The invited side of team membership: the studios a user belongs to, and answering a
// team invitation by its id from the notification centre (accept, decline, state).
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_membership_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
