#pragma once
// The arguments of one start of the desktop program (the first, or a later one handed over).
#include <string>
#include <string_view>
#include <vector>

namespace pelgo::app {

inline constexpr std::string_view kServiceTestControl = "--service-test-control";

struct StartOptions {
  bool automation = false;
  bool hidden = false;
  std::vector<std::string> links;  // pelgo:// links, in order
};

// `args` includes the program's name first. Unknown arguments are reported and left out.
StartOptions parse_start_options(const std::vector<std::string>& args);

}  // namespace pelgo::app
