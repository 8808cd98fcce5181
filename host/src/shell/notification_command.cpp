/*
 * Registers a command that passes a title and body to the notifier and turns its PlatformError
 * into a CommandError with the same text.
 */
#include "shell/notification_command.hpp"

#include "shell/platform.hpp"

namespace pelgo::shell {

void register_notification_command(Registry& registry, const Notifier& notifier) {
  // The notifier is copied because the handler outlives this call.
  registry.add("show_desktop_notification", [notifier](const Args& args, const CallContext&) -> Json {
    auto title = args.get<std::string>("title");
    auto body = args.opt<std::string>("body").value_or("");
    try {
      notifier(title, body);
    } catch (const PlatformError& e) {
      throw CommandError(e.what());
    }
    return nullptr;
  });
}

}  // namespace pelgo::shell
