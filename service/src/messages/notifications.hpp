#pragma once
// The notification inbox: storage, paging by cursor and `since`, read state, preferences,
// and the live stream. Every area raises notifications through `Notifications::raise`.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "http/router.hpp"
#include "sse/event_hub.hpp"
#include "store/database.hpp"

namespace pelgo::service {

struct Context;

struct NotificationPage {
  Json notifications = Json::array();
  std::optional<std::string> next_cursor;
};

class Notifications {
 public:
  Notifications(Database& db, const Clock& clock, EventHub& hub);

  // Stores a notification for the user and pushes it to the user's open streams.
  // `draft` needs `type` and `title`; it may carry `body`, `bookingId`, `eventId`,
  // `memberId`, `entityType`, `entityId`, `href`, `meta`, `actions` and `desktopAlert`.
  // Throws HttpError 400 for a malformed draft.
  Json raise(const std::string& user_id, const Json& draft);

  // Newest first. `cursor` and `since` are notification ids: older than the cursor,
  // newer than `since`.
  NotificationPage list(const std::string& user_id, std::optional<std::int64_t> cursor,
                        std::optional<std::int64_t> since, std::int64_t limit) const;
  std::int64_t unread_count(const std::string& user_id) const;
  std::optional<Json> mark_read(const std::string& user_id, std::int64_t id);
  std::int64_t mark_all_read(const std::string& user_id);
  bool remove(const std::string& user_id, std::int64_t id);
  Json preferences(const std::string& user_id) const;
  Json update_preferences(const std::string& user_id, const Json& changes);

 private:
  std::optional<Json> find(const std::string& user_id, std::int64_t id) const;

  Database& db_;
  const Clock& clock_;
  EventHub& hub_;
};

void register_notification_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
