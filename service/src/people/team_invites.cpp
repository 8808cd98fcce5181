/*
 * Keeps team invitations as rows that go from pending to active and on to removed, or from pending
 * to revoked. invite stores the hash of a fresh token and hands the token itself back once; accept
 * hashes what the member presents to find the row, and join marks it active. The owner's DELETE
 * route chooses the closing status and writes it with set_status. Accepting notifies the owner,
 * and inviting notifies the invited person if they already have an account.
 */
#include "people/team_invites.hpp"

#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service {
namespace {
// The table holds only this hash in hex, so a token cannot be read back from a row; lookups hash
// the presented token the same way.
std::string digest(const std::string& token) { return crypto::hex(crypto::sha256(token)); }
}  // namespace

TeamInvites::TeamInvites(Database& db, const Clock& clock, Accounts& accounts, Notifications& notifications)
    : db_(db), clock_(clock), accounts_(accounts), notifications_(notifications) {
  // NOCASE on email makes comparisons ignore ASCII case, so pending_for finds a row whichever way
  // the address was capitalised.
  db_.migrate(
      {"team_invites",
       {"CREATE TABLE team_invites (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id), "
        "email TEXT NOT NULL COLLATE NOCASE, role TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', "
        "token_hash TEXT NOT NULL UNIQUE, member_user_id TEXT, created_at INTEGER NOT NULL, accepted_at INTEGER)",
        "CREATE INDEX team_invites_email ON team_invites(email, status)",
        // Flags set for this member over the role's defaults (JSON object); null: none.
        "ALTER TABLE team_invites ADD COLUMN permissions TEXT"}});
  // The callback captures this, so it must not run after this object is destroyed.
  accounts_.add_profile_field(
      [this](const Account& a, Json& profile) { profile["pending_invite_count"] = pending_for(a.email); });
}

// Starts from the role's defaults and lets stored booleans replace them. For a viewer with
// canManageEvents stored as true, both upload flags stay false, canManageEvents becomes true and
// the other flags keep their defaults.
Json member_permissions(const std::string& role, const std::optional<std::string>& stored) {
  const bool viewer = role == "viewer";
  Json flags = {{"canUploadSelection", !viewer}, {"canUploadEdited", !viewer}, {"canViewSelections", true},
                {"canViewGallery", true},        {"canManageEvents", false},   {"canCreateBookings", false},
                {"canCreateExpenses", false},    {"canManageCalendar", false}};
  // With exceptions off, bad text parses to a discarded value, which is not an object, so the
  // defaults stand just as they do for null.
  Json set = stored ? Json::parse(*stored, nullptr, false) : Json();
  // The loop walks the known flags, so unknown stored names are ignored and a value that is not
  // boolean leaves the default.
  if (set.is_object())
    for (auto& [flag, value] : flags.items())
      if (set.contains(flag) && set[flag].is_boolean()) value = set[flag];
  return flags;
}

Invitation TeamInvites::invite(const Account& owner, const std::string& email, const std::string& role,
                               const Json& permissions) {
  if (!is_plausible_email(email)) throw HttpError(400, "Enter a valid e-mail address");
  if (!permissions.is_object()) throw HttpError(400, "'permissions' must be an object");
  Invitation inv{new_id(), crypto::random_token(), {}};
  inv.link = "pelgo://invite?token=" + inv.token;
  // An empty permissions object is stored as null, which member_permissions reads as no overrides.
  db_.exec(
      "INSERT INTO team_invites (id, owner_id, email, role, token_hash, created_at, permissions) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {inv.id, owner.id, email, role, digest(inv.token), clock_.now_ms(),
       permissions.empty() ? Value(nullptr) : Value(permissions.dump())});
  // Someone without an account gets no notification here; the returned link is their way in.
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

// Does not look at the current status; accept checks it first, inside the same transaction.
void TeamInvites::join(const std::string& invite_id, const std::string& member_id) {
  db_.exec("UPDATE team_invites SET status = 'active', member_user_id = ?, accepted_at = ? WHERE id = ?",
           {member_id, clock_.now_ms(), invite_id});
}

void TeamInvites::set_status(const std::string& invite_id, const std::string& status) {
  db_.exec("UPDATE team_invites SET status = ? WHERE id = ?", {status, invite_id});
}

Json TeamInvites::accept(const Account& member, const std::string& token) {
  Json result;
  std::string owner_id;
  // The status check and the update belong in one transaction; split apart, two requests with the
  // same token could both find it pending.
  db_.transaction([&] {
    auto row =
        db_.query_one("SELECT id, owner_id, status FROM team_invites WHERE token_hash = ?", {digest(token)});
    if (!row) throw HttpError(404, "Invite not found");
    if (row->text(2) == "active") throw HttpError(409, "Invite already accepted");
    // Revoked and removed invitations both end here, so a removed member cannot come back with the
    // old link.
    if (row->text(2) != "pending") throw HttpError(410, "This invite is no longer available");
    owner_id = row->text(1);
    if (owner_id == member.id) throw HttpError(400, "You cannot join your own studio");
    join(row->text(0), member.id);
    result = {{"ok", true}, {"member_id", row->text(0)}};
  });
  // Runs after the transaction, so the owner hears only of a membership that was stored. If the
  // owner's account is gone, the result has no studio_name and no notification is raised.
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

std::int64_t TeamInvites::pending_for(const std::string& email) const {
  // COUNT yields one row even when nothing matches, so the result is dereferenced without a check.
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

  // The member loses the studio's bookings, galleries and expense paths at once.
  router.del("/team-members/{id}", [&ctx](Call& call) {
    const std::string& id = call.param("id");
    // Asking for the owner in the query makes another studio's row look the same as a missing one:
    // both give 404. An id that fails is_record_id is not looked up.
    auto row = is_record_id(id)
                   ? ctx.db.query_one("SELECT status FROM team_invites WHERE id = ? AND owner_id = ?",
                                      {id, call.principal().user_id})
                   : std::nullopt;
    if (!row || (row->text(0) != "active" && row->text(0) != "pending"))
      throw HttpError(404, "Team member not found");
    // An active member becomes removed and a pending invitation revoked. A repeated DELETE finds
    // neither status and gets 404.
    ctx.invites.set_status(id, row->text(0) == "active" ? "removed" : "revoked");
    call.res.status = 204;
  });
}

}  // namespace pelgo::service
