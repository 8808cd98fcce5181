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

  // All four from one base (the embedded service serves every role).
  static Addresses from_base(const std::string& base);
  // From PELGO_SERVICE_URL, PELGO_GALLERY_SITE_URL, PELGO_IMAGE_HOST_URL, PELGO_VIDEO_URL;
  // empty `service` when no remote service is configured.
  static Addresses from_environment();

  nlohmann::json to_json() const;
};

}  // namespace pelgo
