#pragma once
// Invitations to join a studio's team. An invitation is a link "pelgo://invite?token=…";
// the invited person accepts it with POST "/team-members/invites/accept" once signed in. The
// owner removes a member (or withdraws a pending invitation) with DELETE "/team-members/{id}".
#include <optional>
#include <string>

#include "people/accounts.hpp"
#include "messages/notifications.hpp"
#include "store/database.hpp"

namespace pelgo::service {

struct Context;

struct Invitation {
  std::string id;
  std::string token;  // only known when the invitation is made
  std::string link;
};

class TeamInvites {
 public:
  TeamInvites(Database& db, const Clock& clock, Accounts& accounts, Notifications& notifications);

  // `permissions`: flags ("canCreateExpenses", …) that override the role's defaults.
  Invitation invite(const Account& owner, const std::string& email, const std::string& role,
                    const Json& permissions = Json::object());
  // Throws HttpError: 404 unknown token, 409 already accepted, 410 withdrawn, 400 own studio.
  Json accept(const Account& member, const std::string& token);
  std::int64_t pending_for(const std::string& email) const;
  // The invitation becomes `member_id`'s active membership.
  void join(const std::string& invite_id, const std::string& member_id);
  // "revoked" (withdrawn or declined) or "removed".
  void set_status(const std::string& invite_id, const std::string& status);

 private:
  Database& db_;
  const Clock& clock_;
  Accounts& accounts_;
  Notifications& notifications_;
};

// A member's permission flags: the role's defaults, overridden by the stored flags (JSON text).
Json member_permissions(const std::string& role, const std::optional<std::string>& stored);

void register_team_invite_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
