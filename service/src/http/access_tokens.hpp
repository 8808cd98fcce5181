#pragma once
// HS256 JSON Web Tokens for API access. The payload carries `sub`, `iat`, `exp`, and the
// `name`, `studio` and `email` the client shows when the profile cannot be loaded.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct AccessClaims {
  std::string user_id;
  std::string name;
  std::string studio;
  std::string email;
};

class AccessTokens {
 public:
  // Tokens are still taken this long after `exp`: clients whose clocks run behind, or that
  // use a token until shortly after it ends, are not signed out for it.
  static constexpr std::int64_t kLeewaySeconds = 60;

  AccessTokens(std::string key, const Clock& clock, std::int64_t ttl_seconds)
      : key_(std::move(key)), clock_(clock), ttl_(ttl_seconds) {}

  std::string issue(const AccessClaims& claims) const;
  // Throws HttpError 401 for a malformed, forged or expired token.
  Principal verify(std::string_view token) const;
  // Reads "Authorization: Bearer …" and verifies it.
  Principal authenticate(const httplib::Request& req) const;

 private:
  std::string key_;
  const Clock& clock_;
  std::int64_t ttl_;
};

}  // namespace pelgo::service
