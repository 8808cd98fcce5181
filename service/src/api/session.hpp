#pragma once
// Sign-in codes, token pairs and their rotation, and the session routes:
// POST "/auth/exchange", POST "/auth/refresh", GET "/me", POST "/onboarding/complete".
#include <cstdint>
#include <string>

#include "api/accounts.hpp"
#include "core/clock.hpp"
#include "http/access_tokens.hpp"
#include "store/database.hpp"

namespace pelgo::service {

struct Context;

struct TokenPair {
  std::string token;
  std::string refresh_token;
  Json to_json() const { return {{"token", token}, {"refresh_token", refresh_token}}; }
};

struct SessionLimits {
  std::int64_t code_ttl_seconds = 300;
  std::int64_t refresh_ttl_seconds = 30LL * 24 * 3600;
};

class Sessions {
 public:
  Sessions(Database& db, const Clock& clock, const AccessTokens& tokens, SessionLimits limits = {});

  TokenPair sign_in(const Account& account);
  // A one-time code that `exchange` turns into a token pair.
  std::string issue_code(const Account& account);
  TokenPair exchange(const std::string& code, const Accounts& accounts);
  // Rotates: the presented refresh token is spent. Presenting a spent one revokes every
  // token descended from the same sign-in, since one of the two holders is not the user.
  TokenPair refresh(const std::string& refresh_token, const Accounts& accounts);

 private:
  TokenPair issue_pair(const Account& account, const std::string& family);

  Database& db_;
  const Clock& clock_;
  const AccessTokens& tokens_;
  SessionLimits limits_;
};

void register_session_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
