/*
 * Supplies the main window's specification, the labels accepted as known windows and the update
 * settings.
 */
#include "app/config.hpp"

#include <cstdlib>

#include "app/build_settings.hpp"

namespace pelgo::config {

WindowSpec main_window() {
  return WindowSpec{"main", std::string(kEntryPage), std::string(kProductName), 1100, 720, 720, 480, false};
}

bool is_known_window_label(std::string_view label) {
  return label == "main" || label == "album-editor" || label == "cover-editor";
}

// A variable set to an empty string counts as unset, so the built-in endpoint applies.
std::string update_endpoint() {
  const char* v = std::getenv("PELGO_UPDATE_ENDPOINT");
  return (v && *v) ? std::string(v) : std::string(build::kUpdateEndpoint);
}

std::string_view update_public_key() { return build::kUpdatePublicKey; }

}  // namespace pelgo::config
