#pragma once
// Test doubles for transfers: an HTTP server on 127.0.0.1, listeners that misbehave on
// purpose, and a recorder of host events.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "core/events.hpp"

namespace pelgo::testing {

// cpp-httplib on an ephemeral loopback port, served from a background thread.
class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  httplib::Server& http() { return server_; }
  // Starts serving; register the routes first.
  void start();
  std::string url(const std::string& path) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// A raw TCP listener. kSilent accepts connections and never answers; kDropAfter reads the
// given number of request bytes (or until the client goes quiet) and then resets the connection.
class RawListener {
 public:
  enum class Mode { kSilent, kDropAfter };
  RawListener(Mode mode, std::size_t drop_after = 0);
  ~RawListener();
  std::string url(const std::string& path) const;

 private:
  void serve();
  Mode mode_;
  std::size_t drop_after_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> open_;
  std::thread thread_;
};

struct RecordedEvent {
  std::string name;
  nlohmann::json payload;
};

// Installs itself as the event sink for its lifetime; `on_event` (optional) runs for every event
// on the emitting thread.
class EventRecorder : public EventSink, public std::enable_shared_from_this<EventRecorder> {
 public:
  static std::shared_ptr<EventRecorder> install();
  ~EventRecorder() override;
  void emit_to(const std::string& window, const std::string& event, const nlohmann::json& payload) override;
  void broadcast(const std::string& event, const nlohmann::json& payload) override;
  std::vector<RecordedEvent> events() const;
  std::function<void(const RecordedEvent&)> on_event;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

// Restores the default sink when the test ends.
struct EventScope {
  std::shared_ptr<EventRecorder> recorder = EventRecorder::install();
  ~EventScope() { set_event_sink(nullptr); }
  EventRecorder* operator->() const { return recorder.get(); }
};

// Bytes that differ from position to position, so misplaced ranges are noticed.
std::string pattern_bytes(std::size_t size, unsigned seed = 1);

}  // namespace pelgo::testing
