#pragma once
// Per-data-directory signing keys. A random master key is created once in the data
// directory (owner-only permissions) and never written anywhere else; purpose keys are
// derived from it so one leaked purpose key does not expose the others.
#include <filesystem>
#include <string>

namespace pelgo::service {

struct Secrets {
  std::string token_key;        // signs access tokens
  std::string storage_key;      // signs presigned storage addresses
  std::string handover_key;     // seals the pair a just-rotated refresh token hands over again
  std::string gallery_pin_key;  // seals the download PINs of bookings

  static Secrets load_or_create(const std::filesystem::path& data_dir);
};

}  // namespace pelgo::service
