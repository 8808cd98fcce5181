#pragma once
// The compiled application configuration.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/build_settings.hpp"

namespace pelgo::config {

inline constexpr std::string_view kProductName = "Pelgo";
// The project version, from the top-level CMakeLists.txt.
inline constexpr std::string_view kVersion = build::kVersion;
inline constexpr std::string_view kIdentifier = "com.pelgo.desktop";
inline constexpr std::string_view kEntryPage = "index.html";
inline constexpr std::string_view kAssetOrigin = "app://localhost/";
inline constexpr std::string_view kDeepLinkScheme = "pelgo";
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: https: data: blob:; media-src 'self' asset: https: blob: data:; "
    "connect-src 'self' http: https:; style-src 'self' 'unsafe-inline'";

// The policy the pages run under. Origins of `http` addresses (the embedded service on
// loopback) are added to the image and media sources, which otherwise allow only https.
std::string content_security_policy(const std::vector<std::string>& service_addresses);

struct WindowSpec {
  std::string label;
  std::string url;  // relative to the asset origin, fragment and query included
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  bool maximized = false;
};

// The window created at start.
WindowSpec main_window();
// The labels the interface may create windows for.
bool is_known_window_label(std::string_view label);

// Self-update settings of the build: the feed address (the environment variable
// PELGO_UPDATE_ENDPOINT may point a test build elsewhere) and the minisign public key.
std::string update_endpoint();
std::string_view update_public_key();

}  // namespace pelgo::config
