#pragma once
// Only requests addressed to this service by one of its own names are served. A web page
// can point a name of its own at 127.0.0.1 (DNS rebinding) and so reach a loopback port
// as a "same-origin" site; its requests then carry that foreign name in Host.
#include <httplib.h>

#include <string>
#include <vector>

#include "pelgo_service/server.hpp"

namespace pelgo::service {

class HostCheck {
 public:
  // 127.0.0.1, localhost and [::1] with `port`, the bind address with `port`, and the
  // configured public names as given.
  HostCheck(const Options& options, int port);

  bool allows(const httplib::Request& req) const;
  // Answers 421 with a JSON error when the Host is not ours; true when it did.
  bool refuse_foreign(const httplib::Request& req, httplib::Response& res) const;

 private:
  std::vector<std::string> hosts_;  // lower case
};

}  // namespace pelgo::service
