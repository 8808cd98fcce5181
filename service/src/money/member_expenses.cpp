/*
 * Lets a team member list, add, edit and delete expenses kept under the owner id of the studio
 * that employs them. Each handler first turns the membership id in the path into that owner id
 * with employing_studio, which also checks status and permission, so it has to run before anything
 * is read or written. The work then goes to the shared expense functions, with the caller's id as
 * the one who logged the row. Edits and deletes look the expense up through own_expense first,
 * because the shared update does not ask who logged it.
 */
#include "money/member_expenses.hpp"

#include "bookings/booking_access.hpp"
#include "money/money_amounts.hpp"
#include "money/money_expenses.hpp"
#include "people/team_invites.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/paging.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The studio (its owner's id) that employs the caller through `membership_id`. Another user's
// or an unknown membership is not found; a member who was removed or may not log expenses is
// refused.
std::string employing_studio(Database& db, const std::string& user_id, const std::string& membership_id) {
  // A malformed id skips the query and ends in the same 404 as an unknown one.
  auto row = is_record_id(membership_id)
                 ? db.query_one(
                       "SELECT owner_id, status, role, permissions FROM team_invites WHERE id = ? AND "
                       "member_user_id = ?",
                       {membership_id, user_id})
                 : std::nullopt;
  if (!row) throw HttpError(404, "Membership not found");
  if (row->text(1) != "active") throw HttpError(403, "You are no longer on this studio's team");
  // Anything but true refuses.
  if (member_permissions(row->text(2), row->optional_text(3))["canCreateExpenses"] != true)
    throw HttpError(403, "You don't have permission to log expenses for this studio");
  return row->text(0);
}

// A member tags only a booking of this studio that they were added to.
void check_member_booking(Database& db, const std::string& user_id, const std::string& studio,
                          const ExpenseDraft& d) {
  // A draft without a booking passes. check_links later tests that the studio owns the booking,
  // but not that this member was added to it.
  if (d.booking_id && reach_booking(db, user_id, *d.booking_id, kSharedWith).owner_id != studio)
    throw HttpError(404, "Booking not found");
}

// The caller's own expense `id` in the studio, else 404.
Json own_expense(Database& db, const std::string& studio, const std::string& user_id, const std::string& id) {
  // The list is already narrowed to the caller's rows, so a colleague's expense looks like one
  // that does not exist.
  for (const Json& e : list_expenses(db, studio, user_id))
    if (e["id"] == id) return e;
  throw HttpError(404, "Expense not found");
}

}  // namespace

void register_member_expense_routes(Router& router, Context& ctx) {
  const std::string base = "/team-members/memberships/{id}";

  // {expenses (newest first), total, count} of the range; `limit` (default 20) and `skip` page it.
  router.get(base + "/expenses", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string studio = employing_studio(ctx.db, me, call.param("id"));
    auto from = call.query("from"), to = call.query("to");
    if (from) money::day_of(*from, "'from'");
    if (to) money::day_of(*to, "'to'");
    PageRequest page = read_page(call, 20, 100);
    Json in_range = Json::array();
    double total = 0;
    for (const Json& e : list_expenses(ctx.db, studio, me)) {
      const std::string day = e["occurred_on"];
      // Days written YYYY-MM-DD sort as text in date order; both ends belong to the range.
      if ((from && day < *from) || (to && day > *to)) continue;
      in_range.push_back(e);
      total += e["amount"].get<double>();
    }
    Json out = Json::array();
    const auto n = static_cast<std::int64_t>(in_range.size());
    // list_expenses answers oldest first, so the page is read from the back. With n = 45, skip 20
    // and limit 20, i runs from 24 down to 5. A skip past the end starts below 0 and gives an
    // empty page.
    for (std::int64_t i = n - 1 - page.skip; i >= 0 && static_cast<std::int64_t>(out.size()) < page.limit;
         --i)
      out.push_back(in_range[static_cast<std::size_t>(i)]);
    // Total and count cover the whole range, not just this page.
    reply_json(call.res, 200, {{"expenses", out}, {"total", money::round2(total)}, {"count", n}});
  });

  router.post(base + "/expenses", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string studio = employing_studio(ctx.db, me, call.param("id"));
    ExpenseDraft d = read_expense_draft(call.json(), {}, false);
    check_member_booking(ctx.db, me, studio, d);
    reply_json(call.res, 201, {{"expense", insert_expense(ctx, studio, d, me)}});
  });

  router.patch(base + "/expenses/{expenseId}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string studio = employing_studio(ctx.db, me, call.param("id"));
    const std::string id = call.param("expenseId");
    ExpenseDraft d =
        read_expense_draft(call.json(), expense_draft_of(own_expense(ctx.db, studio, me, id)), true);
    // The merged draft is checked, so a booking kept from before is tested again.
    check_member_booking(ctx.db, me, studio, d);
    reply_json(call.res, 200, {{"expense", update_expense(ctx, studio, id, d)}});
  });

  router.del(base + "/expenses/{expenseId}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string studio = employing_studio(ctx.db, me, call.param("id"));
    // Called for its 404: remove_expense stays silent when no row matches.
    own_expense(ctx.db, studio, me, call.param("expenseId"));
    remove_expense(ctx.db, studio, call.param("expenseId"), me);
    call.res.status = 204;
  });

  // The studio's categories, to file an expense under.
  router.get(base + "/expense-categories", [&ctx](Call& call) {
    const std::string studio = employing_studio(ctx.db, call.principal().user_id, call.param("id"));
    reply_json(call.res, 200, {{"categories", list_categories(ctx.db, studio)}});
  });
}

}  // namespace pelgo::service
