#pragma once
// The count on the application's launcher icon, through the Unity launcher entry D-Bus API
// that docks and task bars read (GNOME's docks, Plank, KDE's task manager, …). Nothing to
// ask first: a desktop without such a launcher simply hears no one.
#include <gio/gio.h>

#include <cstdint>
#include <string>

#include "shell/toolkit.hpp"

namespace pelgo::shell::gtk {

class LauncherEntryBadge final : public LauncherBadge {
 public:
  // `desktop_file` names the program's .desktop file, which the launcher matches its entry by.
  explicit LauncherEntryBadge(std::string desktop_file);
  ~LauncherEntryBadge() override;
  LauncherEntryBadge(const LauncherEntryBadge&) = delete;
  LauncherEntryBadge& operator=(const LauncherEntryBadge&) = delete;

  // 0 hides the count. Main thread.
  void set(std::uint64_t count) override;

 private:
  GVariant* properties() const;  // floating a{sv}

  std::string app_uri_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace pelgo::shell::gtk
