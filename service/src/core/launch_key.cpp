/*
 * Creates launch keys with the shared random token generator and compares presented ones through
 * the constant-time helper.
 */
#include "core/launch_key.hpp"

#include "core/crypto.hpp"

namespace pelgo::service {

std::string make_launch_key() { return crypto::random_token(); }

bool launch_key_accepted(const Options& options, std::string_view presented) {
  return options.launch_key.empty() || crypto::equal_constant_time(options.launch_key, presented);
}

}  // namespace pelgo::service
