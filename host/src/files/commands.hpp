#pragma once
#include "core/registry.hpp"

namespace pelgo::files {

// Adds this area's host commands to the registry.
void register_commands(Registry& registry);

}  // namespace pelgo::files
