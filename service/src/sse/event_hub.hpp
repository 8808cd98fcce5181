#pragma once
// Live events per user. Each open stream holds a subscription; publishing queues a
// ready-made Server-Sent Events frame on every subscription of that user.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelgo::service {

class EventHub {
 public:
  class Subscription {
   public:
    // Frames published since the last call; empty when `timeout` passed without any.
    // `closed` turns true once the hub shuts down.
    std::vector<std::string> wait(std::chrono::milliseconds timeout, bool& closed);

   private:
    friend class EventHub;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::string> frames_;
    bool closed_ = false;
  };

  explicit EventHub(std::size_t per_user_limit) : per_user_limit_(per_user_limit) {}

  // Null when the user already holds `per_user_limit` subscriptions.
  std::shared_ptr<Subscription> subscribe(const std::string& user_id);
  void unsubscribe(const std::shared_ptr<Subscription>& subscription);
  void publish(const std::string& user_id, const std::string& frame);
  // Ends every stream so server threads can be joined.
  void shutdown();

 private:
  struct Entry {
    std::string user_id;
    std::shared_ptr<Subscription> subscription;
  };
  const std::size_t per_user_limit_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  bool shut_down_ = false;
};

// "event: <name>\nid: <id>\ndata: <json>\n\n"
std::string sse_frame(const std::string& event, const std::string& id, const std::string& data);

}  // namespace pelgo::service
