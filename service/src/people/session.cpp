/*
 * Turns a completed sign-in into a token pair and keeps that pair renewable. A one-time code is
 * issued, exchanged once for a pair, and each refresh then spends the presented refresh token and
 * issues the next one in the same family. The database holds digests of codes and refresh tokens,
 * so a presented secret is hashed before it is looked up. Lookups and the marking as used share a
 * transaction, while errors are thrown after it, so that what was written stays written.
 */
#include "people/session.hpp"

#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "core/launch_key.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service {
namespace {
std::string digest(const std::string& secret) { return crypto::hex(crypto::sha256(secret)); }

// A blank string survives both steps: erase(0, npos) empties it, then find_last_not_of returns
// npos, and npos + 1 wraps to 0, which is a valid position in an empty string.
std::string trimmed(std::string s) {
  const char* ws = " \t\r\n";
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}
}  // namespace

// The database, clock and token issuer are held by reference and must outlive this object.
Sessions::Sessions(Database& db, const Clock& clock, const AccessTokens& tokens, std::string handover_key,
                   SessionLimits limits)
    : db_(db), clock_(clock), tokens_(tokens), handover_key_(std::move(handover_key)), limits_(limits) {
  // Codes and refresh tokens are stored only as digests.
  db_.migrate(
      {"sessions",
       {"CREATE TABLE auth_codes (code_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), "
        "expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE refresh_tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), "
        "family TEXT NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0, "
        "revoked INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX refresh_tokens_family ON refresh_tokens(family)",
        // When a token was spent, and the pair it was spent for, sealed under a key
        // that only the spent token itself unlocks.
        "ALTER TABLE refresh_tokens ADD COLUMN used_at_ms INTEGER",
        "ALTER TABLE refresh_tokens ADD COLUMN successor TEXT"}});
}

// The raw refresh token leaves through the return value, and just its digest is stored. Its
// lifetime starts anew with each pair, so a session refreshed in time keeps going. The access
// token carries the account's fields as they are at this moment.
TokenPair Sessions::issue_pair(const Account& account, const std::string& family) {
  std::string refresh = crypto::random_token();
  db_.exec("INSERT INTO refresh_tokens (token_hash, user_id, family, expires_at) VALUES (?, ?, ?, ?)",
           {digest(refresh), account.id, family, clock_.now_seconds() + limits_.refresh_ttl_seconds});
  return {tokens_.issue({account.id, account.name, account.studio_name, account.email}), refresh};
}

// A fresh family per sign-in keeps a later revocation from reaching the user's other sign-ins.
TokenPair Sessions::sign_in(const Account& account) { return issue_pair(account, new_id()); }

// With the default of 300 seconds, a code issued at second 1000 gets expires_at 1300. exchange
// requires expires_at to be greater than now, so second 1299 still works and 1300 does not.
std::string Sessions::issue_code(const Account& account) {
  std::string code = crypto::random_token();
  db_.exec("INSERT INTO auth_codes (code_hash, user_id, expires_at) VALUES (?, ?, ?)",
           {digest(code), account.id, clock_.now_seconds() + limits_.code_ttl_seconds});
  return code;
}

TokenPair Sessions::exchange(const std::string& code, const Accounts& accounts) {
  std::optional<Account> account;
  db_.transaction([&] {
    auto row =
        db_.query_one("SELECT user_id FROM auth_codes WHERE code_hash = ? AND used = 0 AND expires_at > ?",
                      {digest(code), clock_.now_seconds()});
    if (!row) return;
    // Marking the code in the transaction that found it lets one exchange succeed. The mark also
    // stays when the account turns out to be missing, since the error is thrown after the
    // transaction.
    db_.exec("UPDATE auth_codes SET used = 1 WHERE code_hash = ?", {digest(code)});
    account = accounts.find(row->text(0));
  });
  if (!account) throw HttpError(400, "The sign-in code is invalid or has expired");
  return sign_in(*account);
}

// The raw token is not in the database, so this key can be derived just while a client presents
// the token.
std::string Sessions::sealing_key(const std::string& refresh_token) const {
  return crypto::hmac_sha256(handover_key_, refresh_token);
}

// Undecodable text, a seal that does not open and unexpected JSON all come back as nullopt, which
// refresh treats as a reused token. The parse is told not to throw; it then yields a discarded
// value, which is_object rejects.
std::optional<TokenPair> Sessions::handed_over(const std::string& refresh_token,
                                               const std::string& sealed) const {
  std::optional<std::string> plain;
  try {
    plain = crypto::open_sealed(sealing_key(refresh_token), crypto::base64url_decode(sealed));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  if (!plain) return std::nullopt;
  Json pair = Json::parse(*plain, nullptr, false);
  if (!pair.is_object() || !pair["token"].is_string() || !pair["refresh_token"].is_string())
    return std::nullopt;
  return TokenPair{pair["token"], pair["refresh_token"]};
}

TokenPair Sessions::refresh(const std::string& refresh_token, const Accounts& accounts) {
  std::optional<TokenPair> pair;
  bool reused = false;
  const std::string hash = digest(refresh_token);
  db_.transaction([&] {
    // The cleanup must come before the read, because it is what enforces the reuse interval. With
    // the default 10,000 ms, a token spent at 50,000 keeps its pair at 59,999 (cutoff 49,999) and
    // loses it at 60,000 (cutoff 50,000).
    const std::int64_t now_ms = clock_.now_ms();
    // Sealed pairs past their interval are useless; drop them.
    db_.exec("UPDATE refresh_tokens SET successor = NULL WHERE successor IS NOT NULL AND used_at_ms <= ?",
             {now_ms - limits_.reuse_interval_ms});
    auto row = db_.query_one(
        "SELECT user_id, family, expires_at, used, revoked, successor FROM refresh_tokens WHERE token_hash = ?",
        {hash});
    if (!row || row->integer(4) != 0 || row->integer(2) <= clock_.now_seconds()) return;
    if (row->integer(3) != 0) {
      // Two windows refreshing at once both present the same token: the later one gets
      // the pair the first one got, for a short while.
      if (auto sealed = row->optional_text(5)) {
        pair = handed_over(refresh_token, *sealed);
        if (pair) return;
      }
      // No pair is left to hand over, so the whole family is revoked, including tokens not yet
      // spent. A flag is set instead of throwing here, so that the revocation is not rolled back
      // with the transaction.
      db_.exec("UPDATE refresh_tokens SET revoked = 1, successor = NULL WHERE family = ?", {row->text(1)});
      reused = true;
      return;
    }
    auto account = accounts.find(row->text(0));
    if (!account) return;
    pair = issue_pair(*account, row->text(1));
    // Sealed under the old token, so that a second request presenting it gets this same pair and
    // no further token is created.
    std::string sealed = crypto::base64url(crypto::seal(sealing_key(refresh_token), pair->to_json().dump()));
    db_.exec("UPDATE refresh_tokens SET used = 1, used_at_ms = ?, successor = ? WHERE token_hash = ?",
             {now_ms, sealed, hash});
  });
  if (reused) throw HttpError(401, "Refresh token was already used");
  if (!pair) throw HttpError(401, "Invalid refresh token");
  return *pair;
}

void register_session_routes(Router& router, Context& ctx) {
  router.post("/auth/exchange",
              [&ctx](Call& call) {
                Json body = call.json();
                auto code = fields::required_string(body, "code");
                // A code that reached someone else (another local user, a web page) is useless to
                // them without the key of the program that started the sign-in.
                const auto key = body.find("launch_key");
                // Checked before the exchange, so a refused request does not spend the code. A
                // missing or non-string key is passed on as an empty one.
                if (!launch_key_accepted(
                        ctx.options, key != body.end() && key->is_string() ? key->get<std::string>() : ""))
                  throw HttpError(403, "This sign-in was not started by this program");
                reply_json(call.res, 200, ctx.sessions.exchange(code, ctx.accounts).to_json());
              },
              {.access = Access::Public});

  router.post("/auth/refresh",
              [&ctx](Call& call) {
                auto token = fields::required_string(call.json(), "refresh_token");
                reply_json(call.res, 200, ctx.sessions.refresh(token, ctx.accounts).to_json());
              },
              {.access = Access::Public});

  router.get("/me", [&ctx](Call& call) {
    auto account = ctx.accounts.find(call.principal().user_id);
    if (!account) throw HttpError(401, "Account no longer exists");
    reply_json(call.res, 200, ctx.accounts.profile(*account));
  });

  router.post("/onboarding/complete", [&ctx](Call& call) {
    auto field = [&](const char* name) {
      const FormPart* part = call.form_field(name);
      // A missing part counts as blank, so it ends in the same 400 as a field of spaces.
      return part ? trimmed(part->content) : std::string();
    };
    std::string studio = field("studioName"), location = field("studioLocation");
    if (studio.empty() || location.empty()) throw HttpError(400, "Studio name and location are required");
    if (studio.size() > 200 || location.size() > 200)
      throw HttpError(400, "Studio name and location must be at most 200 characters");
    ctx.accounts.complete_onboarding(call.principal().user_id, studio, location);
    // Read again after the update, so the profile shows the saved studio.
    auto account = ctx.accounts.find(call.principal().user_id);
    if (!account) throw HttpError(401, "Account no longer exists");
    reply_json(call.res, 200, ctx.accounts.profile(*account));
  });
}

}  // namespace pelgo::service
