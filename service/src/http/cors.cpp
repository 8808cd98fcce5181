#include "http/cors.hpp"

#include <string>

namespace pelgo::service {
namespace {

bool allowed_origin(const httplib::Request& req) {
  return req.get_header_value("Origin") == kInterfaceOrigin;
}

}  // namespace

bool answer_preflight(const httplib::Request& req, httplib::Response& res) {
  if (req.method != "OPTIONS" || !req.has_header("Access-Control-Request-Method")) return false;
  // A preflight from anywhere else gets no permission headers, so the browser refuses it.
  res.status = 204;
  if (allowed_origin(req)) {
    res.set_header("Access-Control-Allow-Origin", kInterfaceOrigin);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE");
    res.set_header("Access-Control-Allow-Headers",
                   "Authorization, Content-Type, Accept, X-App-Platform, X-App-Version");
    res.set_header("Access-Control-Max-Age", "600");
    res.set_header("Vary", "Origin");
  }
  return true;
}

void install_cors(httplib::Server& server) {
  server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // The library may run this more than once for one response; headers must not repeat.
    if (!allowed_origin(req) || res.has_header("Access-Control-Allow-Origin")) return;
    res.set_header("Access-Control-Allow-Origin", kInterfaceOrigin);
    res.set_header("Vary", "Origin");
  });
}

}  // namespace pelgo::service
