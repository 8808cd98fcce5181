#pragma once
#include "app/registry.hpp"

namespace pelgo::files {

// Adds this area's host commands to the registry.
void register_commands(Registry& registry);

}  // namespace pelgo::files
