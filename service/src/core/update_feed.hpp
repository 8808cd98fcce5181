#pragma once
// GET "/updater/latest.json": the update feed the program's updater reads. It announces
// the running version with no package, so no update is offered, until a test publishes a
// release through the control interface.
#include <mutex>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;        // package for "linux-x86_64"
  std::string signature;  // its minisign signature
};

class UpdateFeed {
 public:
  UpdateFeed(std::string current_version, std::string pub_date);
  void publish(const Release& release);
  Json feed() const;

 private:
  mutable std::mutex mutex_;
  Json feed_;
};

void register_update_feed_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
