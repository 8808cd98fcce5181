/*
 * Gathers the service addresses from the environment or from one base, and turns them into JSON
 * together with the update feed address derived from them.
 */
#include "core/addresses.hpp"

#include <cstdlib>

#include "core/config.hpp"

namespace pelgo {
namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  std::string s = (v && *v) ? v : fallback;
  while (!s.empty() && s.back() == '/') s.pop_back();  // bases never end in a slash
  return s;
}

}  // namespace

// The base is stored as given, without the slash trimming that environment values get.
Addresses Addresses::from_base(const std::string& base) { return Addresses{base, base, base, base}; }

Addresses Addresses::from_environment() {
  Addresses a;
  // Read first, because the other three fall back to it.
  a.service = env_or("PELGO_SERVICE_URL", "");
  a.gallery_site = env_or("PELGO_GALLERY_SITE_URL", a.service);
  a.image_host = env_or("PELGO_IMAGE_HOST_URL", a.service);
  a.video = env_or("PELGO_VIDEO_URL", a.service);
  return a;
}

nlohmann::json Addresses::to_json() const {
  return {{"service_url", service},       {"gallery_site_url", gallery_site},
          {"image_host_url", image_host}, {"video_url", video},
          {"launch_key", launch_key},     {"update_feed_url", update_feed_address(*this)}};
}

std::string update_feed_address(const Addresses& addresses) {
  std::string e = config::update_endpoint();
  // A configured endpoint wins; otherwise the feed is a path on the service, and with neither the
  // result is empty.
  return e.empty() && !addresses.service.empty() ? addresses.service + "/updater/latest.json" : e;
}

}  // namespace pelgo
