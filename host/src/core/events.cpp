#include "core/events.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace pelgo {
namespace {

// `pelgo invoke` has no page to deliver to; progress events are still useful to see there.
class StderrSink final : public EventSink {
 public:
  void emit_to(const std::string& window, const std::string& event, const nlohmann::json& payload) override {
    write(window, event, payload);
  }
  void broadcast(const std::string& event, const nlohmann::json& payload) override {
    write("*", event, payload);
  }

 private:
  static void write(const std::string& target, const std::string& event, const nlohmann::json& payload) {
    std::fprintf(stderr, "[event] %s %s %s\n", target.c_str(), event.c_str(),
                 payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
};

std::mutex g_mutex;
std::shared_ptr<EventSink> g_sink;

}  // namespace

EventSink& events() {
  static StderrSink fallback;
  std::lock_guard lock(g_mutex);
  // The sink is installed once at start-up and lives for the whole process.
  return g_sink ? *g_sink : static_cast<EventSink&>(fallback);
}

void set_event_sink(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

}  // namespace pelgo
