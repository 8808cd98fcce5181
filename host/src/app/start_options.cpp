/*
 * Sorts the arguments of one start into flags and deep links, keeping each link exactly as it was
 * typed, and names unknown ones on stderr.
 */
#include "app/start_options.hpp"

#include <cstdio>

#include "core/config.hpp"

namespace pelgo::app {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_deep_link(const std::string& arg) {
  const std::string prefix = std::string(config::kDeepLinkScheme) + "://";
  if (arg.size() <= prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(arg[i]) != ascii_lower(prefix[i])) return false;
  return true;
}

}  // namespace

StartOptions parse_start_options(const std::vector<std::string>& args) {
  StartOptions o;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--automation")
      o.automation = true;
    else if (a == "--hidden")
      o.hidden = true;
    else if (a == kServiceTestControl)
      continue;  // read by the service start, before this
    else if (is_deep_link(a))
      o.links.push_back(a);
    else
      std::fprintf(stderr, "[start] ignored argument '%s'\n", a.c_str());
  }
  return o;
}

}  // namespace pelgo::app
