/*
 * Passes one local registry through four register functions and returns it; only the notification
 * command is given the caller's notifier.
 */
#include "app/commands.hpp"

#include "files/commands.hpp"
#include "export/commands.hpp"
#include "transfer/commands.hpp"

namespace pelgo {

Registry build_command_registry(const shell::Notifier& notifier) {
  Registry registry;
  files::register_commands(registry);
  media::register_commands(registry);
  transfer::register_commands(registry);
  shell::register_notification_command(registry, notifier);
  return registry;
}

}  // namespace pelgo
