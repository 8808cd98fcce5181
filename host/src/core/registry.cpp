/*
 * Maps command names to handlers and turns whatever a handler returns or throws into an Outcome.
 * Dispatcher asks the host registry first and the shell registry second, so a name present in both
 * runs the host handler.
 */
#include "core/registry.hpp"

#include <cstdio>
#include <stdexcept>

namespace pelgo {

void Registry::add(std::string name, Handler handler) {
  // emplace keeps the first handler when the name exists, and the message takes the name from the
  // stored key because name may have been moved from.
  auto [it, inserted] = handlers_.emplace(std::move(name), std::move(handler));
  if (!inserted) throw std::logic_error("command registered twice: " + it->first);
}

bool Registry::has(const std::string& name) const { return handlers_.count(name) != 0; }

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : handlers_) out.push_back(name);
  return out;
}

Outcome Registry::call(const std::string& name, const Json& args, const CallContext& ctx) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return Outcome::failure("command " + name + " not found");
  // Null passes, since Args treats it as an empty set of arguments.
  if (!args.is_null() && !args.is_object())
    return Outcome::failure("invalid args for command `" + name + "`: expected a map of named arguments");
  try {
    return Outcome::success(it->second(Args(name, args), ctx));
  } catch (const CommandError& e) {
    return Outcome::failure(e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[%s] unexpected failure: %s\n", name.c_str(), e.what());
    return Outcome::failure(e.what());
  } catch (...) {
    std::fprintf(stderr, "[%s] unexpected failure\n", name.c_str());
    return Outcome::failure("internal error in " + name);
  }
}

Outcome Dispatcher::dispatch(const std::string& name, const Json& args, const CallContext& ctx) const {
  if (commands_.has(name)) return commands_.call(name, args, ctx);
  if (shell_.has(name)) return shell_.call(name, args, ctx);
  return Outcome::failure("command " + name + " not found");
}

}  // namespace pelgo
