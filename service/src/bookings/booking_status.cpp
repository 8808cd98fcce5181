/*
 * Serves the routes that change a booking's status: moving it to a pipeline group, cancelling it,
 * and approving or declining a client's request. Each handler first reads the current status
 * through status_of, which also checks ownership, and refuses with 409 when that status rules the
 * step out. It then writes through booking_store and answers with the whole booking read afresh.
 * Group names are not stored; status_for_group turns them into a status.
 */
#include "bookings/booking_status.hpp"

#include "bookings/booking_access.hpp"
#include "bookings/booking_store.hpp"
#include "bookings/bookings.hpp"
#include "messages/notifications.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The owner's booking and its status; 404 for anyone else's, 403 for a member.
std::string status_of(Context& ctx, const Call& call) {
  const std::string& id = call.param("id");
  // Throws unless the caller owns the booking, so the row read below exists and can be used
  // without a check.
  reach_booking(ctx.db, call.principal().user_id, id, kOwnerOnly);
  return ctx.db.query_one("SELECT status FROM bookings WHERE id = ?", {id})->text(0);
}

// The status a group stands for; a booking still waiting for money stays "pending".
std::string status_for_group(Context& ctx, const std::string& id, const std::string& group) {
  if (group == "in_progress") return "in_selection";
  if (group == "delivered") return "delivered";
  // Reached for "upcoming". With a total of 500 and nothing paid the booking is "pending"; with 50
  // paid, or a total of 0, it is "active".
  auto owed =
      ctx.db.query_one("SELECT total_amount > 0 AND amount_paid <= 0 FROM bookings WHERE id = ?", {id});
  return owed && owed->integer(0) ? "pending" : "active";
}

Json answer(Context& ctx, const Call& call) {
  return {{"booking", booking_json(ctx, call.param("id"), call.principal().user_id)}};
}

}  // namespace

void register_booking_status_routes(Router& router, Context& ctx) {
  // {group}: upcoming, in_progress or delivered; a cancelled booking moved this way is restored.
  router.patch("/bookings/{id}/status", [&ctx](Call& call) {
    const std::string current = status_of(ctx, call);
    const std::string group = fields::required_string(call.json(), "group");
    if (group != "upcoming" && group != "in_progress" && group != "delivered")
      throw HttpError(400, "'group' must be upcoming, in_progress or delivered");
    if (current == "pending_studio_approval" || current == "declined")
      throw HttpError(409, "Approve this booking before moving it");
    // The result depends on the group and the money, not on the present status: an "edited"
    // booking sent to in_progress becomes "in_selection".
    const std::string status = status_for_group(ctx, call.param("id"), group);
    booking_store::move_to_status(ctx.db, call.param("id"), status, ctx.clock.now_ms());
    Json out = answer(ctx, call);
    out["status"] = status;
    reply_json(call.res, 200, out);
  });

  router.post("/bookings/{id}/cancel", [&ctx](Call& call) {
    const std::string current = status_of(ctx, call);
    // A second cancel would store "cancelled" as the status the booking was cancelled from and
    // lose the real one.
    if (current == "cancelled" || current == "declined")
      throw HttpError(409, "This booking is already cancelled");
    booking_store::cancel(ctx.db, call.param("id"), current, ctx.clock.now_ms());
    reply_json(call.res, 200, answer(ctx, call));
  });

  for (const bool approve : {true, false}) {
    // approve is captured by value because the loop variable is gone when a request arrives.
    router.post(approve ? "/bookings/{id}/approve" : "/bookings/{id}/decline", [&ctx, approve](Call& call) {
      if (status_of(ctx, call) != "pending_studio_approval")
        throw HttpError(409, "This booking is no longer waiting for approval");
      booking_store::set_status(ctx.db, call.param("id"),
                                approve ? status_for_group(ctx, call.param("id"), "upcoming") : "declined",
                                ctx.clock.now_ms());
      reply_json(call.res, 200, answer(ctx, call));
    });
  }
}

}  // namespace pelgo::service
