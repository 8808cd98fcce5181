#pragma once
// Presigned storage addresses: "/storage/<key>?X-Pelgo-Expires=<unix seconds>&X-Pelgo-Signature=<hex>",
// where the signature is HMAC-SHA-256 over the method, the key and the expiry. Anyone
// holding the address may perform that one method on that one key until it expires.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "core/clock.hpp"

namespace pelgo::service {

enum class PresignCheck { Valid, Expired, BadSignature };

// The longest lifetime a client may ask of an address.
inline constexpr std::int64_t kMaxPresignSeconds = 7 * 24 * 3600;

// The lifetime asked for in a request body's `expiresIn` (seconds), or `fallback` when it is
// absent; a 400 unless it is 1 second to kMaxPresignSeconds.
std::int64_t requested_lifetime(const nlohmann::json& body, std::int64_t fallback);

class PresignedAddresses {
 public:
  PresignedAddresses(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

  // The path and query of an address valid for `ttl_seconds` (at most kMaxPresignSeconds) from now.
  std::string sign(const std::string& method, const std::string& key, std::int64_t ttl_seconds) const;
  PresignCheck check(const std::string& method, const std::string& key, const std::string& expires,
                     const std::string& signature) const;

 private:
  std::string signature(const std::string& method, const std::string& key, const std::string& expires) const;

  std::string key_;
  const Clock& clock_;
};

}  // namespace pelgo::service
