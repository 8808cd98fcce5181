#pragma once
// Cross-origin access for the desktop interface, whose pages come from "app://localhost"
// while the service answers on its own address. Only listed origins are let in; the
// preflight is answered before routing (`answer_preflight`), so no route needs to know about it.
#include <httplib.h>

namespace pelgo::service {

inline constexpr const char* kInterfaceOrigin = "app://localhost";

// Answers a CORS preflight; false when `req` is not one.
bool answer_preflight(const httplib::Request& req, httplib::Response& res);
// Adds the permission header to every answer to the interface's origin.
void install_cors(httplib::Server& server);

}  // namespace pelgo::service
