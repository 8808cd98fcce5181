/*
 * Builds the list of accepted Host values once and compares each request's header with it as a
 * whole, port included. Both sides are put in lower case, so letter case does not matter. When
 * refuse_foreign() returns true, the response is already filled in.
 */
#include "http/host_check.hpp"

#include <algorithm>
#include <cctype>

#include "http/router.hpp"

namespace pelgo::service {
namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

HostCheck::HostCheck(const Options& options, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const char* local : {"127.0.0.1", "localhost", "[::1]"}) hosts_.push_back(local + suffix);
  const std::string& bind = options.bind_address;
  // The wildcard addresses mean "every interface" and are not host names, so they are not added.
  // An IPv6 address needs brackets before its port: "::1" with port 8080 becomes "[::1]:8080".
  if (bind != "0.0.0.0" && bind != "::" && !bind.empty())
    hosts_.push_back(lower(bind.find(':') != std::string::npos ? "[" + bind + "]" + suffix : bind + suffix));
  for (const auto& name : options.public_hosts) hosts_.push_back(lower(name));
}

bool HostCheck::allows(const httplib::Request& req) const {
  return std::find(hosts_.begin(), hosts_.end(), lower(req.get_header_value("Host"))) != hosts_.end();
}

bool HostCheck::refuse_foreign(const httplib::Request& req, httplib::Response& res) const {
  if (allows(req)) return false;
  reply_error(res, HttpError(421, "This service does not answer to that host name"));
  return true;
}

}  // namespace pelgo::service
