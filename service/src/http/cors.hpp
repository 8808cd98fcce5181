#pragma once
// Cross-origin access for the desktop interface, whose pages come from "app://localhost"
// while the service answers on its own address. Only listed origins are let in; the
// preflight is answered before routing, so no route needs to know about it.
#include <httplib.h>

namespace pelgo::service {

inline constexpr const char* kInterfaceOrigin = "app://localhost";

void install_cors(httplib::Server& server);

}  // namespace pelgo::service
