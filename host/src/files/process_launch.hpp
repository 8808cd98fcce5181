#pragma once
// Starting an outside program that lives on independently of the host.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::files {

// Runs `program` with `args` as its separate arguments (no shell), in the host's working
// folder and environment (with the "NAME=value" entries of `env` replacing or adding to it),
// and returns once it has started, without waiting for it.
// Throws std::system_error when it cannot be started (the error of fork or exec).
// The program is started through a short-lived intermediate process so that it is adopted
// by init and never stays behind as a zombie of the host.
void spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {});

}  // namespace pelgo::files
