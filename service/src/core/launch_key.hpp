#pragma once
// The key that ties browser sign-in to the program that runs this service: the service on
// loopback can be reached by every local user and, through DNS rebinding, by web pages,
// so only a sign-in page opened with the program's own key may sign anybody in.
#include <string_view>

#include "pelgo_service/server.hpp"

namespace pelgo::service {

// True when no key is configured, or `presented` is that key.
bool launch_key_accepted(const Options& options, std::string_view presented);

}  // namespace pelgo::service
