#pragma once
#include "core/registry.hpp"
#include "shell/notification_command.hpp"

namespace pelgo {

// The whole host command registry: every area adds its commands.
Registry build_command_registry(const shell::Notifier& notifier);

}  // namespace pelgo
