#pragma once
// The studio service addresses the interface uses. With PELGO_SERVICE_URL unset the
// program runs the embedded service on loopback and every address points at it.
#include <string>

#include <nlohmann/json.hpp>

namespace pelgo {

struct Addresses {
  std::string service;       // REST interface and sign-in pages
  std::string gallery_site;  // public gallery links
  std::string image_host;    // images by storage key and resizing addresses
  std::string video;         // video delivery
  // The embedded service's sign-in pages sign in only when opened with this key, which only
  // this run of the program knows; empty for a remote service.
  std::string launch_key;

  // All four from one base (the embedded service serves every role).
  static Addresses from_base(const std::string& base);
  // From PELGO_SERVICE_URL, PELGO_GALLERY_SITE_URL, PELGO_IMAGE_HOST_URL, PELGO_VIDEO_URL;
  // empty `service` when no remote service is configured.
  static Addresses from_environment();

  nlohmann::json to_json() const;
};

// Where the self-updater reads its feed: PELGO_UPDATE_ENDPOINT or the build setting, else
// the service's "/updater/latest.json".
std::string update_feed_address(const Addresses& addresses);

}  // namespace pelgo
