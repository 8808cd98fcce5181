/*
 * Wraps libnotify in a callable that shows one desktop notification per call and throws
 * PlatformError with the reason when it cannot be shown.
 */
#include "shell/gtk/notifier.hpp"

#include <libnotify/notify.h>

#include <memory>
#include <mutex>

#include "core/config.hpp"
#include "shell/platform.hpp"

namespace pelgo::shell::gtk {

Notifier desktop_notifier() {
  return [](const std::string& title, const std::string& body) {
    static std::once_flag once;
    // Runs on the first notification only, whichever thread sends it; libnotify must be
    // initialised before it can show one.
    std::call_once(once, [] { notify_init(config::kProductName.data()); });
    std::unique_ptr<NotifyNotification, decltype(&g_object_unref)> n(
        notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr),
        g_object_unref);
    notify_notification_set_app_name(n.get(), config::kProductName.data());
    GError* error = nullptr;
    if (!notify_notification_show(n.get(), &error)) {
      // GLib hands over ownership of the error, so its message is copied before it is freed.
      std::string text = error ? error->message : "the notification could not be shown";
      if (error) g_error_free(error);
      throw PlatformError(text);
    }
  };
}

}  // namespace pelgo::shell::gtk
