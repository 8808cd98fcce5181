/*
 * Passes frames from publishers to waiting streams through one queue per subscription. The hub's
 * mutex guards the entry list, and each subscription's own mutex guards its queue and closed flag.
 * publish and shutdown lock the hub first and then the subscription, an order new code must keep.
 * wait takes only the subscription's lock, so a sleeping stream does not block the hub.
 */
#include "sse/event_hub.hpp"

#include <algorithm>

namespace pelgo::service {

std::vector<std::string> EventHub::Subscription::wait(std::chrono::milliseconds timeout, bool& closed) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so frames queued between two calls are returned at
  // once.
  cv_.wait_for(lock, timeout, [this] { return closed_ || !frames_.empty(); });
  closed = closed_;
  std::vector<std::string> out(std::make_move_iterator(frames_.begin()),
                               std::make_move_iterator(frames_.end()));
  frames_.clear();
  return out;
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  auto held =
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.user_id == user_id; });
  if (static_cast<std::size_t>(held) >= per_user_limit_) return nullptr;
  auto sub = std::make_shared<Subscription>();
  // A stream that subscribes after shutdown starts closed, so its first wait does not sleep.
  sub->closed_ = shut_down_;
  entries_.push_back({user_id, sub});
  return sub;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.subscription == subscription; });
}

// Without a subscription for the user the frame is dropped; it is not kept for later.
void EventHub::publish(const std::string& user_id, const std::string& frame) {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) {
    if (e.user_id != user_id) continue;
    {
      std::lock_guard sub_lock(e.subscription->mutex_);
      e.subscription->frames_.push_back(frame);
    }
    e.subscription->cv_.notify_one();
  }
}

void EventHub::shutdown() {
  std::lock_guard lock(mutex_);
  shut_down_ = true;
  for (auto& e : entries_) {
    {
      std::lock_guard sub_lock(e.subscription->mutex_);
      e.subscription->closed_ = true;
    }
    e.subscription->cv_.notify_all();
  }
}

std::string sse_frame(const std::string& event, const std::string& id, const std::string& data) {
  // `data` is one line of JSON (json::dump escapes line breaks), so one data field suffices.
  return "event: " + event + "\nid: " + id + "\ndata: " + data + "\n\n";
}

}  // namespace pelgo::service
