#pragma once
// Expenses a team member logs for the studio that employs them, under
// "/team-members/memberships/{id}/expenses": stored among the studio's expenses (so they count
// in its Money figures, marked with who logged them). Only an active member whose permissions
// include "Create expenses" may use them, and sees and changes only what they logged.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_member_expense_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
