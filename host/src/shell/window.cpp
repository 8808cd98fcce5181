/*
 * Turns bridge answers and events into script text and runs it in the page through evaluate().
 */
#include "shell/window.hpp"

#include "shell/bridge_script.hpp"

namespace pelgo::shell {
namespace {

std::string dump_for_script(const nlohmann::json& v) {
  // Invalid UTF-8 becomes a replacement character instead of an exception, and non-ASCII text is
  // escaped.
  return v.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void Window::resolve(long long id, const Outcome& outcome) {
  evaluate(resolve_script(id, outcome.ok, dump_for_script(outcome.value)));
}

void Window::dispatch(const std::string& event, const nlohmann::json& payload) {
  evaluate(dispatch_script(event, dump_for_script(payload)));
}

}  // namespace pelgo::shell
