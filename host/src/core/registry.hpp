#pragma once
// The host command registry: exact, case-sensitive names mapped to handlers.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/args.hpp"

namespace pelgo {

// Who is calling: the label of the window whose page made the call ("" from the command line).
struct CallContext {
  std::string window;
};

using Handler = std::function<Json(const Args&, const CallContext&)>;

// Result of one call: the JSON value, or the error string the caller receives.
struct Outcome {
  bool ok = false;
  Json value;  // the result, or the error string when !ok

  static Outcome success(Json v) { return {true, std::move(v)}; }
  static Outcome failure(std::string message) { return {false, Json(std::move(message))}; }
  std::string error() const { return ok ? std::string() : value.get<std::string>(); }
};

class Registry {
 public:
  // Registering a name twice is a programming error and throws.
  void add(std::string name, Handler handler);
  bool has(const std::string& name) const;
  std::vector<std::string> names() const;

  // Runs the handler; every exception becomes the error string (a command never ends the process).
  Outcome call(const std::string& name, const Json& args, const CallContext& ctx) const;

 private:
  std::map<std::string, Handler> handlers_;
};

// Host commands first; names outside the registry go to the shell's own services,
// which answer only their "shell:" names and reject everything else.
class Dispatcher {
 public:
  Dispatcher(const Registry& commands, const Registry& shell) : commands_(commands), shell_(shell) {}
  Outcome dispatch(const std::string& name, const Json& args, const CallContext& ctx) const;

 private:
  const Registry& commands_;
  const Registry& shell_;
};

}  // namespace pelgo
