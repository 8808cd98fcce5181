#pragma once
// The test control interface under "/__test/", registered only with --test-control:
// accounts and sign-in without a browser, team invitations, presigned addresses, the
// service clock, injected faults and the holds they keep requests at, notifications and the
// published update.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_test_control_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
