#pragma once
// Sign-in codes, token pairs and their rotation, and the session routes:
// POST "/auth/exchange", POST "/auth/refresh", GET "/me", POST "/onboarding/complete".
#include <cstdint>
#include <optional>
#include <string>

#include "people/accounts.hpp"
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
  // How long a spent refresh token still answers the pair it was spent for.
  std::int64_t reuse_interval_ms = 10'000;
};

class Sessions {
 public:
  // `handover_key` seals the pairs that spent refresh tokens hand over again.
  Sessions(Database& db, const Clock& clock, const AccessTokens& tokens, std::string handover_key,
           SessionLimits limits = {});

  TokenPair sign_in(const Account& account);
  // A one-time code that `exchange` turns into a token pair.
  std::string issue_code(const Account& account);
  TokenPair exchange(const std::string& code, const Accounts& accounts);
  // Rotates: the presented refresh token is spent. Presenting it again within the reuse
  // interval answers the same new pair (two windows refreshing at once); later, it revokes
  // every token descended from the same sign-in, since one of the two holders is not the user.
  TokenPair refresh(const std::string& refresh_token, const Accounts& accounts);

 private:
  TokenPair issue_pair(const Account& account, const std::string& family);
  std::string sealing_key(const std::string& refresh_token) const;
  std::optional<TokenPair> handed_over(const std::string& refresh_token, const std::string& sealed) const;

  Database& db_;
  const Clock& clock_;
  const AccessTokens& tokens_;
  std::string handover_key_;
  SessionLimits limits_;
};

void register_session_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
