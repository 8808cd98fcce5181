/*
 * Stores accounts in the `users` table, finds or creates them by e-mail, checks passwords and
 * builds the profile JSON. Sign-in and sign-up are one path: an e-mail without a stored password
 * takes the one given. Simultaneous sign-ins are settled by the SQL statements themselves, through
 * the unique e-mail and a conditional update, and each is followed by a fresh read.
 */
#include "people/accounts.hpp"

#include <algorithm>

#include "core/ids.hpp"
#include "core/passwords.hpp"
#include "http/http_error.hpp"

namespace pelgo::service {
namespace {
// The order matches the indexes in `to_account`, so both change together. The text ends with the
// table, and callers add only a WHERE clause.
constexpr const char* kColumns =
    "id, email, name, studio_name, studio_location, onboarding_completed FROM users";

Account to_account(const Row& r) {
  return {r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.integer(5) != 0};
}
}  // namespace

bool is_plausible_email(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  // The bytes are taken as unsigned, so those of UTF-8 letters, above 0x7f, pass. As signed
  // characters they could be negative and fall under the `<= ' '` test.
  if (std::any_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return false;
  auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  auto dot = email.find('.', at + 2);
  return dot != std::string::npos && dot + 1 < email.size();
}

Accounts::Accounts(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  db_.migrate(
      {"accounts",
       {"CREATE TABLE users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, "
        "name TEXT NOT NULL, studio_name TEXT NOT NULL DEFAULT '', studio_location TEXT NOT NULL DEFAULT '', "
        "logo_url TEXT, avatar_url TEXT, onboarding_completed INTEGER NOT NULL DEFAULT 0, "
        "can_create_own_bookings INTEGER NOT NULL DEFAULT 1, created_at INTEGER NOT NULL)",
        "ALTER TABLE users ADD COLUMN password_hash TEXT"}});
}

Account Accounts::find_or_create(const std::string& name, const std::string& email) {
  if (!is_plausible_email(email)) throw HttpError(400, "Enter a valid e-mail address");
  if (name.empty() || name.size() > 200) throw HttpError(400, "Enter a name of up to 200 characters");
  // Inserting first and letting a conflict pass avoids a gap between looking and creating. An
  // existing account keeps its stored name, and the read below finds a row either way.
  db_.exec(
      "INSERT INTO users (id, email, name, created_at) VALUES (?, ?, ?, ?) ON CONFLICT(email) DO NOTHING",
      {new_id(), email, name, clock_.now_ms()});
  return *find_by_email(email);
}

Account Accounts::sign_in_with_password(const std::string& name, const std::string& email,
                                        const std::string& password) {
  const HttpError refused(401, "Wrong e-mail or password");
  // Queries again at each call, because the hash is needed once before and once after the update.
  auto stored = [&] { return db_.query_one("SELECT password_hash FROM users WHERE email = ?", {email}); };
  // With a stored hash, `name` is ignored and the length rules below are not applied.
  if (auto row = stored(); row && !row->is_null(0)) {
    if (!passwords::verify(row->text(0), password)) throw refused;
    return *find_by_email(email);
  }
  // First sign-in of this e-mail: the password given now becomes the account's.
  if (password.size() < passwords::kMinLength || password.size() > passwords::kMaxLength)
    throw HttpError(400,
                    "Choose a password of at least " + std::to_string(passwords::kMinLength) + " characters");
  Account account = find_or_create(name, email);
  std::string hash = passwords::hash(password);
  // The NULL condition lets only one of two simultaneous first sign-ins set the password; the
  // other's update changes no row.
  db_.exec("UPDATE users SET password_hash = ? WHERE id = ? AND password_hash IS NULL", {hash, account.id});
  // Another first sign-in may have set it meanwhile; theirs stands.
  const std::string kept = stored()->text(0);
  // If the kept hash is not ours, the other sign-in won, and this one succeeds only if it gave the
  // same password.
  if (kept != hash && !passwords::verify(kept, password)) throw refused;
  return account;
}

std::optional<Account> Accounts::find(const std::string& id) const {
  auto row = db_.query_one(std::string("SELECT ") + kColumns + " WHERE id = ?", {id});
  if (!row) return std::nullopt;
  return to_account(*row);
}

std::optional<Account> Accounts::find_by_email(const std::string& email) const {
  auto row = db_.query_one(std::string("SELECT ") + kColumns + " WHERE email = ?", {email});
  if (!row) return std::nullopt;
  return to_account(*row);
}

// Details and flag change in one statement, so the account is never marked as onboarded without
// them. An unknown id changes nothing and raises no error.
void Accounts::complete_onboarding(const std::string& id, const std::string& studio_name,
                                   const std::string& location) {
  db_.exec("UPDATE users SET studio_name = ?, studio_location = ?, onboarding_completed = 1 WHERE id = ?",
           {studio_name, location, id});
}

Json Accounts::profile(const Account& account) const {
  auto row = db_.query_one(
      "SELECT logo_url, avatar_url, can_create_own_bookings, created_at FROM users WHERE id = ?",
      {account.id});
  // The account was loaded earlier and its row may be gone by now.
  if (!row) throw HttpError(401, "Account no longer exists");
  auto optional = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json p{{"_id", account.id},
         {"email", account.email},
         {"name", account.name},
         {"studioName", account.studio_name},
         {"studioLocation", account.studio_location},
         {"logoUrl", optional(row->optional_text(0))},
         {"avatarUrl", optional(row->optional_text(1))},
         {"onboardingCompleted", account.onboarding_completed},
         {"can_create_own_bookings", row->integer(2) != 0},
         {"createdAt", iso8601_utc(row->integer(3))},
         {"shared_booking_count", 0},
         {"owned_booking_count", 0}};
  // The registered fields run last, when the defaults are in place, so they can replace values
  // such as the zero booking counts.
  for (const auto& field : profile_fields_) field(account, p);
  return p;
}

}  // namespace pelgo::service
