#pragma once
// The count on the application's launcher icon, through the Unity launcher entry D-Bus API
// that docks and task bars read (GNOME's docks, Plank, KDE's task manager, …). Nothing to
// ask first: a desktop without such a launcher simply hears no one.
#include <gio/gio.h>

#include <cstdint>
#include <string>

namespace pelgo::shell::gtk {

class LauncherBadge {
 public:
  // `desktop_file` names the program's .desktop file, which the launcher matches its entry by.
  explicit LauncherBadge(std::string desktop_file);
  ~LauncherBadge();
  LauncherBadge(const LauncherBadge&) = delete;
  LauncherBadge& operator=(const LauncherBadge&) = delete;

  // 0 hides the count. Main thread.
  void set(std::uint64_t count);

 private:
  GVariant* properties() const;  // floating a{sv}

  std::string app_uri_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace pelgo::shell::gtk
