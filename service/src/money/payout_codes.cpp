/*
 * Issues and checks the codes that guard a change of payout details. A code is drawn at random,
 * its digest is stored in the owner's single row, and the plain digits leave only by e-mail.
 * Checking recomputes the digest from the stored salt, counts failures and deletes the row on
 * success. The routes must be registered first, because that also creates the table.
 */
#include "money/payout_codes.hpp"

#include <cstdio>

#include "people/accounts.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "messages/outbox.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The e-mail text in issue() states the 10 minutes in words, so both must change together.
constexpr std::int64_t kLifetimeMs = 10 * 60 * 1000;
constexpr std::int64_t kMaxTries = 5;

// The code is hashed with a per-code salt: a copy of the database does not give it away.
std::string digest(const std::string& salt, const std::string& code) {
  return crypto::hex(crypto::hmac_sha256(salt, code));
}

// "a•••@example.com".
std::string email_hint(const std::string& email) {
  // An address without an @, or with nothing before it, has no first letter to show and gets a
  // neutral phrase.
  auto at = email.find('@');
  if (at == std::string::npos || at == 0) return "your e-mail";
  return email.substr(0, 1) + "•••" + email.substr(at);
}

std::string issue(Context& ctx, Outbox& outbox, const std::string& owner_id) {
  auto account = ctx.accounts.find(owner_id);
  if (!account || account->email.empty())
    throw HttpError(409, "Your account has no e-mail address to send a code to");
  const std::string bytes = crypto::random_bytes(4);
  // Four bytes form one 32-bit number, reduced to six digits: 1000001 becomes 1 and is printed as
  // 000001. The casts to uint8_t keep a negative char from spilling ones into the higher bits.
  const std::uint32_t n =
      (std::uint32_t(std::uint8_t(bytes[0])) << 24 | std::uint32_t(std::uint8_t(bytes[1])) << 16 |
       std::uint32_t(std::uint8_t(bytes[2])) << 8 | std::uint8_t(bytes[3])) %
      1000000;
  char code[8];
  std::snprintf(code, sizeof code, "%06u", n);
  const std::string salt = crypto::hex(crypto::random_bytes(16));
  // The owner is the key, so a new code overwrites the previous one, which stops working, and the
  // tries start again at 0.
  ctx.db.exec(
      "INSERT INTO payout_codes (owner_id, salt, digest, expires_at, tries) VALUES (?, ?, ?, ?, 0) "
      "ON CONFLICT(owner_id) DO UPDATE SET salt = excluded.salt, digest = excluded.digest, "
      "expires_at = excluded.expires_at, tries = 0",
      {owner_id, salt, digest(salt, code), ctx.clock.now_ms() + kLifetimeMs});
  outbox.send(
      {owner_id,
       "email",
       {account->email},
       "Your Pelgo payout code",
       std::string("Your code to confirm the change of your payout details is ") + code +
           ". It expires in 10 minutes. If you did not ask for it, ignore this e-mail; nothing changes without it.",
       {}});
  return email_hint(account->email);
}

}  // namespace

// Building this error has an effect: it stores and sends a code. An account without an e-mail
// address gets the 409 from issue() instead.
HttpError payout_code_required(Context& ctx, Outbox& outbox, const std::string& owner_id) {
  return HttpError(403, "Confirm it's you", "PAYOUT_OTP_REQUIRED",
                   {{"emailHint", issue(ctx, outbox, owner_id)}});
}

void use_payout_code(Context& ctx, const std::string& owner_id, const std::string& typed) {
  auto r = ctx.db.query_one("SELECT salt, digest, expires_at, tries FROM payout_codes WHERE owner_id = ?",
                            {owner_id});
  // A missing row, a past expiry and five failed tries get the same answer. This runs before the
  // comparison, so after five failures even the right code is refused.
  if (!r || r->integer(2) < ctx.clock.now_ms() || r->integer(3) >= kMaxTries)
    throw HttpError(400, "That code has expired. Send a new one.", "PAYOUT_OTP_INVALID");
  if (!crypto::equal_constant_time(digest(r->text(0), typed), r->text(1))) {
    ctx.db.exec("UPDATE payout_codes SET tries = tries + 1 WHERE owner_id = ?", {owner_id});
    throw HttpError(400, "That code didn't work.", "PAYOUT_OTP_INVALID");
  }
  // Deleting the row makes the code good for one use; a second attempt finds nothing and is told
  // to send a new one.
  ctx.db.exec("DELETE FROM payout_codes WHERE owner_id = ?", {owner_id});
}

void register_payout_code_routes(Router& router, Context& ctx, Outbox& outbox) {
  ctx.db.migrate(
      {"payout_codes",
       {"CREATE TABLE payout_codes (owner_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "salt TEXT NOT NULL, digest TEXT NOT NULL, expires_at INTEGER NOT NULL, tries INTEGER NOT NULL)"}});
  router.post("/money/payment-settings/payout-otp", [&ctx, &outbox](Call& call) {
    reply_json(call.res, 200, {{"emailHint", issue(ctx, outbox, call.principal().user_id)}});
  });
}

}  // namespace pelgo::service
