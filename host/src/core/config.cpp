/*
 * Builds the page policy from the compiled one plus the service's plain http origins, and supplies
 * the main window's measures and the update settings. Each address is cut to its origin, collected
 * in one string and inserted into two directives of the policy.
 */
#include "core/config.hpp"

#include <cstdlib>

#include "core/build_settings.hpp"

namespace pelgo::config {

namespace {

// "http://127.0.0.1:5000/x" → "http://127.0.0.1:5000"; empty for anything not plain http.
std::string http_origin(const std::string& address) {
  const std::string scheme = "http://";
  if (address.rfind(scheme, 0) != 0) return {};
  // Without a path, query or fragment, end is npos and substr keeps the whole address.
  auto end = address.find_first_of("/?#", scheme.size());
  std::string origin = address.substr(0, end);
  // Anything that could end the directive or start another stays out of the policy.
  if (origin.size() == scheme.size() || origin.find_first_of(" ;,'\"") != std::string::npos) return {};
  return origin;
}

// Inserts sources at the end of the directive, before its ';' or at the end of the policy when it
// is the last one. A policy lacking the directive stays unchanged. The sources string must bring
// its own leading space.
void add_sources(std::string& policy, const std::string& directive, const std::string& sources) {
  auto at = policy.find(directive + " ");
  if (at == std::string::npos) return;
  auto end = policy.find(';', at);
  policy.insert(end == std::string::npos ? policy.size() : end, sources);
}

}  // namespace

std::string content_security_policy(const std::vector<std::string>& service_addresses) {
  std::string policy(kContentSecurityPolicy);
  std::string extra;
  for (const auto& address : service_addresses) {
    std::string origin = http_origin(address);
    if (!origin.empty() && extra.find(" " + origin) == std::string::npos) extra += " " + origin;
  }
  add_sources(policy, "img-src", extra);
  add_sources(policy, "media-src", extra);
  return policy;
}

WindowSpec main_window() {
  return WindowSpec{"main", std::string(kEntryPage), std::string(kProductName), 1100, 720, 720, 480, false};
}

bool is_known_window_label(std::string_view label) {
  return label == "main" || label == "album-editor" || label == "cover-editor";
}

std::string update_endpoint() {
  const char* v = std::getenv("PELGO_UPDATE_ENDPOINT");
  // An empty variable counts as unset.
  return (v && *v) ? std::string(v) : std::string(build::kUpdateEndpoint);
}

std::string_view update_public_key() { return build::kUpdatePublicKey; }

}  // namespace pelgo::config
