/*
 * Holds the update feed as one JSON value and serves it on a public route. The constructor fills
 * it with a version and no platforms, publish replaces it whole, and the mutex keeps a request
 * from reading it half replaced.
 */
#include "core/update_feed.hpp"

#include "core/context.hpp"

namespace pelgo::service {

UpdateFeed::UpdateFeed(std::string current_version, std::string pub_date)
    : feed_{{"version", std::move(current_version)},
            {"notes", ""},
            {"pub_date", std::move(pub_date)},
            {"platforms", Json::object()}} {}

void UpdateFeed::publish(const Release& r) {
  std::lock_guard lock(mutex_);
  feed_ = {{"version", r.version},
           {"notes", r.notes},
           {"pub_date", r.pub_date},
           {"platforms", {{"linux-x86_64", {{"url", r.url}, {"signature", r.signature}}}}}};
}

Json UpdateFeed::feed() const {
  // The copy returned is made before the lock is released.
  std::lock_guard lock(mutex_);
  return feed_;
}

void register_update_feed_routes(Router& router, Context& ctx) {
  router.get("/updater/latest.json",
             [&ctx](Call& call) {
               // no-store keeps a cache from answering with the feed as it was before a publish.
               call.res.set_header("Cache-Control", "no-store");
               reply_json(call.res, 200, ctx.update_feed.feed());
             },
             {.access = Access::Public});
}

}  // namespace pelgo::service
