#pragma once
// Record ids: 24 lower-case hex digits. Ids taken from paths are checked against this form
// before they reach a query or a file name.
#include <string>
#include <string_view>

#include "core/crypto.hpp"

namespace pelgo::service {

inline std::string new_id() { return crypto::hex(crypto::random_bytes(12)); }

inline bool is_record_id(std::string_view id) {
  if (id.size() != 24) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace pelgo::service
