#include "files/dialogs.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>

#include "core/args.hpp"
#include "base/utf8.hpp"

namespace pelgo::files {
namespace {

std::atomic<bool> g_dialog_open{false};

// Protects the pointer only; the host behind it is const and is never changed in place.
std::mutex g_host_mutex;
std::shared_ptr<const DialogHost> g_host;

// Returns a shared copy, so a dialog in progress keeps its host alive even when set_dialog_host
// replaces it meanwhile.
std::shared_ptr<const DialogHost> current_host() {
  std::lock_guard lock(g_host_mutex);
  return g_host;
}

// Clears the guard however the dialog ends.
struct GuardRelease {
  ~GuardRelease() { g_dialog_open.store(false); }
};

// What differs between the dialog commands when the native dialog ends abnormally.
struct DialogTexts {
  const char* diagnostic;  // the line written to standard error
  const char* failure;     // the command's error string
};

constexpr DialogTexts kFilesTexts{"[open_files_dialog] Native file picker panicked (AppKit returned nil)",
                                  "Native file picker failed to open"};
constexpr DialogTexts kFolderTexts{"[open_folder_dialog] Native folder picker panicked (AppKit returned nil)",
                                   "Native folder picker failed to open"};
constexpr DialogTexts kLrcatTexts{"[open_lrcat_file_dialog] Native file picker ended abnormally",
                                  "Native file picker failed to open"};

bool is_open(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The first of `candidates` (in order of preference) that is open; "" for no owner.
std::string first_open(const std::vector<std::string>& labels, const std::vector<std::string>& candidates) {
  for (const auto& label : candidates)
    if (is_open(labels, label)) return label;
  return {};
}

// The owner preference shared by the folder and catalog dialogs.
std::vector<std::string> owners_preferring(const std::optional<std::string>& window_label) {
  // A label that repeats a default is harmless: "main" gives main, album-editor, main, and the
  // first open one wins.
  std::vector<std::string> owners;
  if (window_label) owners.push_back(*window_label);
  owners.push_back("album-editor");
  owners.push_back("main");
  return owners;
}

std::optional<std::vector<std::string>> run_dialog(shell::OpenDialogOptions options,
                                                   const std::vector<std::string>& owners,
                                                   const DialogTexts& texts) {
  auto host = current_host();
  if (!host)
    throw CommandError("File and folder dialogs need the program's windows; they are not available here");
  bool expected = false;
  if (!g_dialog_open.compare_exchange_strong(expected, true))
    throw CommandError("A file/folder dialog is already open");
  GuardRelease release;

  try {
    options.parent_window =
        first_open(host->window_labels ? host->window_labels() : std::vector<std::string>{}, owners);
    auto picked = host->open(options);
    if (!picked || picked->empty()) return std::nullopt;
    for (auto& path : *picked) path = utf8::lossy(path);
    return picked;
  } catch (const std::future_error& e) {
    if (e.code() == std::future_errc::broken_promise)
      throw CommandError("main thread dropped without sending");
    std::fprintf(stderr, "%s\n", texts.diagnostic);
    throw CommandError(texts.failure);
  } catch (...) {
    std::fprintf(stderr, "%s\n", texts.diagnostic);
    throw CommandError(texts.failure);
  }
}

std::optional<std::string> single(std::optional<std::vector<std::string>> picked) {
  if (!picked) return std::nullopt;
  // front() exists because run_dialog turns an empty list into nullopt.
  return std::move(picked->front());
}

}  // namespace

void set_dialog_host(DialogHost host) {
  std::shared_ptr<const DialogHost> next;
  // Only open decides whether a host is installed; one without window_labels still works, and its
  // dialogs have no owner.
  if (host.open) next = std::make_shared<const DialogHost>(std::move(host));
  std::lock_guard lock(g_host_mutex);
  g_host = std::move(next);
}

void use_platform_dialogs(shell::Platform& platform) {
  // Both functions hold the platform by reference, so it must outlive the installed host and any
  // dialog still using it.
  set_dialog_host({[&platform] { return platform.window_labels(); },
                   [&platform](const shell::OpenDialogOptions& o) { return platform.open_dialog(o); }});
}

std::optional<std::vector<std::string>> open_files_dialog(bool multiple,
                                                          std::vector<shell::FileFilter> filters) {
  shell::OpenDialogOptions options;
  options.multiple = multiple;
  options.filters = std::move(filters);
  auto picked = run_dialog(std::move(options), {"main"}, kFilesTexts);
  if (picked && !multiple) picked->resize(1);
  return picked;
}

std::optional<std::string> open_folder_dialog(const std::optional<std::string>& window_label) {
  shell::OpenDialogOptions options;
  options.directory = true;
  return single(run_dialog(std::move(options), owners_preferring(window_label), kFolderTexts));
}

std::optional<std::string> open_lrcat_file_dialog(const std::optional<std::string>& window_label) {
  shell::OpenDialogOptions options;
  options.filters = {{"Lightroom catalog", {"lrcat"}}};
  return single(run_dialog(std::move(options), owners_preferring(window_label), kLrcatTexts));
}

}  // namespace pelgo::files
