#pragma once
// Events from the host to the interface. Emission never fails the caller: a window that
// is gone or a page that does not listen simply drops the event.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace pelgo {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // To the window with this label only.
  virtual void emit_to(const std::string& window, const std::string& event,
                       const nlohmann::json& payload) = 0;
  // To every open window.
  virtual void broadcast(const std::string& event, const nlohmann::json& payload) = 0;
};

// The process-wide sink; until the windows exist (and in `pelgo invoke`) events go to standard error.
EventSink& events();
void set_event_sink(std::shared_ptr<EventSink> sink);

}  // namespace pelgo
