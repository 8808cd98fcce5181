#pragma once
#include "core/registry.hpp"

namespace pelgo::media {

// Adds this area's host commands to the registry.
void register_commands(Registry& registry);

}  // namespace pelgo::media
