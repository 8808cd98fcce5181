#pragma once
// The host's native open dialogs behind one process-wide guard: a second dialog request
// while one is open is refused, not queued.
//
// The dialogs themselves come from a DialogHost that the desktop installs once at start
// (use_platform_dialogs); tests install scripted ones. Without a host, as in `pelgo invoke`,
// every dialog command fails.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform.hpp"

namespace pelgo::files {

struct DialogHost {
  // Labels of the windows that are open now.
  std::function<std::vector<std::string>()> window_labels;
  // Runs one dialog on the main thread and waits for it: the chosen paths, or nullopt on
  // cancel. A request the main thread dropped unanswered surfaces as std::future_error
  // (broken_promise); any other exception is an abnormal end of the native dialog.
  std::function<std::optional<std::vector<std::string>>(const shell::OpenDialogOptions&)> open;
};

// Replaces the host; an empty DialogHost removes it.
void set_dialog_host(DialogHost host);
// The desktop's dialogs: forwards to Platform::window_labels and Platform::open_dialog.
void use_platform_dialogs(shell::Platform& platform);

// Owner: the main window. A list of one path when `multiple` is false; nullopt on cancel.
std::optional<std::vector<std::string>> open_files_dialog(bool multiple,
                                                          std::vector<shell::FileFilter> filters);

// Owner: the window named `window_label` when open, else album-editor, else main.
std::optional<std::string> open_folder_dialog(const std::optional<std::string>& window_label);

// A single ".lrcat" file; the owner is chosen like open_folder_dialog's.
std::optional<std::string> open_lrcat_file_dialog(const std::optional<std::string>& window_label);

}  // namespace pelgo::files
