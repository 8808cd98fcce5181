/*
 * Invites people to a studio's team and turns an accepted invite into a membership. invite stores
 * a pending row and hands back the token; accept finds the row again by the token's hash, makes it
 * active and tells the owner. The number of pending invites reaches account profiles through a
 * callback set in the constructor.
 */
#include "api/team_invites.hpp"

#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service {
namespace {
// The table holds this hash in place of the token, so the token cannot be read back from the
// database. invite and accept must hash alike, or no invite would be found.
std::string digest(const std::string& token) { return crypto::hex(crypto::sha256(token)); }
}  // namespace

TeamInvites::TeamInvites(Database& db, const Clock& clock, Accounts& accounts, Notifications& notifications)
    : db_(db), clock_(clock), accounts_(accounts), notifications_(notifications) {
  db_.migrate({"team_invites",
               {"CREATE TABLE team_invites (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id), "
                "email TEXT NOT NULL COLLATE NOCASE, role TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', "
                "token_hash TEXT NOT NULL UNIQUE, member_user_id TEXT, created_at INTEGER NOT NULL, accepted_at INTEGER)",
                "CREATE INDEX team_invites_email ON team_invites(email, status)"}});
  // The callback keeps `this`, so the object must stay alive and at the same address for as long
  // as accounts_ may build a profile.
  accounts_.add_profile_field([this](const Account& a, Json& profile) {
    profile["pending_invite_count"] = pending_for(a.email);
  });
}

Invitation TeamInvites::invite(const Account& owner, const std::string& email, const std::string& role) {
  if (!is_plausible_email(email)) throw HttpError(400, "Enter a valid e-mail address");
  Invitation inv{new_id(), crypto::random_token(), {}};
  inv.link = "pelgo://invite?token=" + inv.token;
  // The row starts as 'pending' by the column's default. The raw token leaves through the returned
  // Invitation, by itself and inside the link.
  db_.exec("INSERT INTO team_invites (id, owner_id, email, role, token_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)",
           {inv.id, owner.id, email, role, digest(inv.token), clock_.now_ms()});
  // An address without an account still gets its row, but no notification; the invite counts in
  // the profile once an account with that address exists.
  if (auto invited = accounts_.find_by_email(email)) {
    std::string studio = owner.studio_name.empty() ? owner.name : owner.studio_name;
    notifications_.raise(invited->id, {{"type", "collab.invited"},
                                       {"title", "Team invitation"},
                                       {"body", studio + " invited you to join their team."},
                                       {"memberId", inv.id},
                                       {"entityType", "team_member"},
                                       {"entityId", inv.id},
                                       {"href", {{"tab", "team"}, {"memberId", inv.id}}},
                                       {"actions", Json::array({"accept", "decline"})}});
  }
  return inv;
}

Json TeamInvites::accept(const Account& member, const std::string& token) {
  Json result;
  std::string owner_id;
  // Checks and update share a transaction so that a token works once: a second accept finds
  // 'active' and gets 409. A status other than 'active' or 'pending' gives 410.
  db_.transaction([&] {
    auto row = db_.query_one("SELECT id, owner_id, status FROM team_invites WHERE token_hash = ?", {digest(token)});
    if (!row) throw HttpError(404, "Invite not found");
    if (row->text(2) == "active") throw HttpError(409, "Invite already accepted");
    if (row->text(2) != "pending") throw HttpError(410, "This invite is no longer available");
    owner_id = row->text(1);
    if (owner_id == member.id) throw HttpError(400, "You cannot join your own studio");
    db_.exec("UPDATE team_invites SET status = 'active', member_user_id = ?, accepted_at = ? WHERE id = ?",
             {member.id, clock_.now_ms(), row->text(0)});
    result = {{"ok", true}, {"member_id", row->text(0)}};
  });
  // This comes after the transaction, so the owner hears only of an accept that went through. If
  // the owner's account is not found, the answer has no studio_name and nobody is notified.
  if (auto owner = accounts_.find(owner_id)) {
    result["studio_name"] = owner->studio_name.empty() ? owner->name : owner->studio_name;
    notifications_.raise(owner->id, {{"type", "collab.accepted"},
                                     {"title", "Invitation accepted"},
                                     {"body", member.name + " joined your team."},
                                     {"memberId", result["member_id"]},
                                     {"href", {{"tab", "team"}, {"memberId", result["member_id"]}}}});
  }
  return result;
}

// The email column's NOCASE collation makes the match ignore ASCII case. COUNT yields a row even
// when nothing matches, so the result is used without a check.
std::int64_t TeamInvites::pending_for(const std::string& email) const {
  return db_.query_one("SELECT COUNT(*) FROM team_invites WHERE email = ? AND status = 'pending'", {email})
      ->integer(0);
}

void register_team_invite_routes(Router& router, Context& ctx) {
  router.post("/team-members/invites/accept", [&ctx](Call& call) {
    auto token = fields::required_string(call.json(), "token");
    auto member = ctx.accounts.find(call.principal().user_id);
    if (!member) throw HttpError(401, "Account no longer exists");
    reply_json(call.res, 200, ctx.invites.accept(*member, token));
  });
}

}  // namespace pelgo::service
