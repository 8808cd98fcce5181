#pragma once
#include "shell/notification_command.hpp"

namespace pelgo::shell::gtk {

// Desktop notifications through libnotify, attributed to "Pelgo".
Notifier desktop_notifier();

}  // namespace pelgo::shell::gtk
