/*
 * Lets a signed-in user list the studios they belong to and answer team invitations sent to their
 * e-mail address. Each handler first loads the caller's account, because an invitation is matched
 * by the account's e-mail and not by its user id. Accepting and declining then require the
 * invitation to be pending, change it through ctx.invites and notify the owner afterwards, so a
 * change that throws sends no notification.
 */
#include "people/memberships.hpp"

#include "people/accounts.hpp"
#include "messages/notifications.hpp"
#include "people/team_invites.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"

namespace pelgo::service {
namespace {

// A principal can still name an account that is gone, so the lookup may find nothing; that ends
// the request with 401.
Account caller(Context& ctx, const Call& call) {
  auto me = ctx.accounts.find(call.principal().user_id);
  if (!me) throw HttpError(401, "Account no longer exists");
  return *me;
}

struct PendingInvite {
  std::string id;
  std::string owner_id;
};

// Only the invited person sees an invitation; one that is not pending any more is gone (404).
PendingInvite pending_invite(Context& ctx, const std::string& id, const Account& me) {
  if (!is_record_id(id)) throw HttpError(404, "Invite not found");
  auto row = ctx.db.query_one(
      "SELECT id, owner_id FROM team_invites WHERE id = ? AND email = ? AND status = 'pending'",
      {id, me.email});
  // A malformed id, someone else's invitation and one already answered are indistinguishable to
  // the caller.
  if (!row) throw HttpError(404, "Invite not found");
  return {row->text(0), row->text(1)};
}

std::string display_name(const Account& a) { return a.studio_name.empty() ? a.name : a.studio_name; }

void tell_owner(Context& ctx, const PendingInvite& inv, const Account& me, bool accepted) {
  ctx.notifications.raise(
      inv.owner_id, {{"type", accepted ? "collab.accepted" : "collab.declined"},
                     {"title", accepted ? "Invitation accepted" : "Invitation declined"},
                     {"body", me.name + (accepted ? " joined your team." : " declined your invitation.")},
                     {"memberId", inv.id},
                     {"href", {{"tab", "team"}, {"memberId", inv.id}}}});
}

}  // namespace

void register_membership_routes(Router& router, Context& ctx) {
  router.get("/team-members/memberships", [&ctx](Call& call) {
    Account me = caller(ctx, call);
    Json list = Json::array();
    for (
        const Row& r : ctx.db.query(
            "SELECT t.id, t.role, u.id, u.name, u.studio_name, u.logo_url, t.permissions FROM team_invites t "
            "JOIN users u ON u.id = t.owner_id WHERE t.member_user_id = ? AND t.status = 'active' "
            "ORDER BY t.accepted_at",
            {me.id})) {
      // The output order is not the column order: column 1 is the role and column 2 the owner's
      // id. member_permissions works from the role and the stored permissions, which may be NULL.
      list.push_back(
          {{"id", r.text(0)},
           {"owner_user_id", r.text(2)},
           {"owner_name", r.text(3)},
           {"studio_name", r.text(4)},
           {"logo_url", r.optional_text(5) ? Json(*r.optional_text(5)) : Json(nullptr)},
           {"default_role", r.text(1)},
           {"default_permissions", member_permissions(r.text(1), r.optional_text(6))},
           {"all_bookings_access", false},
           {"can_use_timesheet", true},
           {"can_create_expenses", member_permissions(r.text(1), r.optional_text(6))["canCreateExpenses"]},
           {"can_manage_calendar", false}});
    }
    reply_json(call.res, 200, {{"memberships", list}});
  });

  router.get("/team-members/invites/{id}/state", [&ctx](Call& call) {
    Account me = caller(ctx, call);
    const std::string& id = call.param("id");
    // The owner may ask as well as the invited person, and the status is not limited to pending,
    // so this route still answers once the invitation has been accepted or declined.
    auto row =
        is_record_id(id)
            ? ctx.db.query_one("SELECT status FROM team_invites WHERE id = ? AND (email = ? OR owner_id = ?)",
                               {id, me.email, me.id})
            : std::nullopt;
    if (!row) throw HttpError(404, "Invite not found");
    reply_json(call.res, 200, {{"state", row->text(0)}});
  });

  router.post("/team-members/invites/{id}/accept", [&ctx](Call& call) {
    Account me = caller(ctx, call);
    PendingInvite inv = pending_invite(ctx, call.param("id"), me);
    // Reached when the pending invitation carries the owner's own e-mail; anyone it is not
    // addressed to has already got the 404 from pending_invite.
    if (inv.owner_id == me.id) throw HttpError(400, "You cannot join your own studio");
    ctx.invites.join(inv.id, me.id);
    tell_owner(ctx, inv, me, true);
    // The join stands even when the owner's account cannot be found; studio_name is then empty. An
    // owner without a studio name is shown by their own name.
    auto owner = ctx.accounts.find(inv.owner_id);
    reply_json(call.res, 200,
               {{"ok", true}, {"member_id", inv.id}, {"studio_name", owner ? display_name(*owner) : ""}});
  });

  router.post("/team-members/invites/{id}/decline", [&ctx](Call& call) {
    Account me = caller(ctx, call);
    PendingInvite inv = pending_invite(ctx, call.param("id"), me);
    // A declined invitation is set to "revoked"; the word "declined" appears just in the owner's
    // notification.
    ctx.invites.set_status(inv.id, "revoked");
    tell_owner(ctx, inv, me, false);
    reply_json(call.res, 200, {{"ok", true}, {"member_id", inv.id}});
  });
}

}  // namespace pelgo::service
