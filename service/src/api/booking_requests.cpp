/*
 * Stores booking requests, tells the studio about each new one and records its answer.
 * create_booking_request inserts the row and raises a notification whose actions, approve and
 * decline, carry the names of the two routes. Both routes go through decide, which lets a request
 * leave "requested" once. Registration creates the table first, because the routes read and write
 * it.
 */
#include "api/booking_requests.hpp"

#include "api/accounts.hpp"
#include "api/notifications.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service {
namespace {

void migrate(Database& db) {
  // An insert that names no status gets 'requested', the one state decide accepts, and decided_at
  // stays null until decide fills it.
  db.migrate({"booking_requests",
              {"CREATE TABLE booking_requests (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id), "
               "client_name TEXT NOT NULL, date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'requested', "
               "created_at INTEGER NOT NULL, decided_at INTEGER)"}});
}

// Moves a request of the caller's studio from "requested" to `status`.
Json decide(Context& ctx, const Call& call, const char* status) {
  const std::string& id = call.param("id");
  if (!is_record_id(id)) throw HttpError(404, "Booking not found");
  Json result;
  // The status is read and changed in one transaction, so that of two answers to the same request
  // the second finds, say, "approved" and gets 409 instead of overwriting the first.
  ctx.db.transaction([&] {
    // Matching owner_id as well makes another studio's request look the same as a missing one: 404
    // for both.
    auto row = ctx.db.query_one("SELECT status FROM booking_requests WHERE id = ? AND owner_id = ?",
                                {id, call.principal().user_id});
    if (!row) throw HttpError(404, "Booking not found");
    if (row->text(0) != "requested") throw HttpError(409, "This booking request was already " + row->text(0));
    ctx.db.exec("UPDATE booking_requests SET status = ?, decided_at = ? WHERE id = ?", {status, ctx.clock.now_ms(), id});
    result = {{"_id", id}, {"id", id}, {"status", status}};
  });
  return result;
}

}  // namespace

std::string create_booking_request(Context& ctx, const std::string& owner_id, const std::string& client_name,
                                   const std::string& date) {
  if (client_name.empty() || client_name.size() > 200) throw HttpError(400, "Enter a client name of up to 200 characters");
  std::string id = new_id();
  // The row goes in before the notification, which carries its id in bookingId, entityId and href.
  ctx.db.exec("INSERT INTO booking_requests (id, owner_id, client_name, date, created_at) VALUES (?, ?, ?, ?, ?)",
              {id, owner_id, client_name, date, ctx.clock.now_ms()});
  // An empty date is accepted and stored as it is; the body then ends in "asked to book a
  // session."
  ctx.notifications.raise(owner_id, {{"type", "booking.requested"},
                                     {"title", "New booking request"},
                                     {"body", client_name + " asked to book " + (date.empty() ? "a session" : date) + "."},
                                     {"bookingId", id},
                                     {"entityType", "booking"},
                                     {"entityId", id},
                                     {"href", {{"tab", "bookings"}, {"bookingId", id}}},
                                     {"actions", Json::array({"approve", "decline"})}});
  return id;
}

void register_booking_request_routes(Router& router, Context& ctx) {
  migrate(ctx.db);
  router.post("/bookings/{id}/approve", [&ctx](Call& call) { reply_json(call.res, 200, decide(ctx, call, "approved")); });
  router.post("/bookings/{id}/decline", [&ctx](Call& call) { reply_json(call.res, 200, decide(ctx, call, "declined")); });

  // The route is public and takes the studio from an e-mail in the body instead of a signed-in
  // caller, so it exists only when test_control is set.
  if (ctx.options.test_control) {
    // Stands in for a client using the public booking page.
    router.post("/__test/booking-requests", [&ctx](Call& call) {
      Json body = call.json();
      auto owner = ctx.accounts.find_by_email(fields::required_string(body, "email"));
      if (!owner) throw HttpError(404, "No account with that e-mail");
      std::string id = create_booking_request(ctx, owner->id, fields::required_string(body, "clientName"),
                                              fields::optional_string(body, "date").value_or(""));
      reply_json(call.res, 201, {{"id", id}});
    }, {.access = Access::Public});
  }
}

}  // namespace pelgo::service
