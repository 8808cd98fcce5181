#pragma once
#include <functional>
#include <string>

#include "core/registry.hpp"

namespace pelgo::shell {

// Shows one desktop notification; throws PlatformError with the notification system's text.
using Notifier = std::function<void(const std::string& title, const std::string& body)>;

// `show_desktop_notification`: title, and the body only when present and not empty.
void register_notification_command(Registry& registry, const Notifier& notifier);

}  // namespace pelgo::shell
