/*
 * Turns a client's wish for a session into a client record and a waiting booking, then tells the
 * studio through a notification. Both records are written in one transaction, and the notification
 * is raised once that has finished because it carries the booking's id. The approve and decline
 * actions it offers have their routes in booking_status.cpp, which accept a booking only while it
 * is still pending_studio_approval.
 */
#include "bookings/booking_requests.hpp"

#include "people/accounts.hpp"
#include "bookings/bookings.hpp"
#include "people/clients.hpp"
#include "messages/notifications.hpp"
#include "core/context.hpp"
#include "http/calendar_fields.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {

std::string create_booking_request(Context& ctx, const std::string& owner_id, const std::string& client_name,
                                   const std::string& date) {
  if (client_name.empty() || client_name.size() > 200)
    throw HttpError(400, "Enter a client name of up to 200 characters");
  if (!date.empty() && !fields::is_date(date)) throw HttpError(400, "'date' must be a date as YYYY-MM-DD");
  std::string id;
  // One transaction covers both inserts, so a booking that cannot be stored does not leave a
  // client without one. The client comes first because the booking needs its id.
  ctx.db.transaction([&] {
    BookingDraft d;
    d.title = client_name + " session";
    d.client_id = create_client(ctx, owner_id, ClientDraft{client_name});
    // An empty date leaves event_date unset, and the notification then says "asked to book a
    // session" instead of naming a day.
    if (!date.empty()) d.event_date = date;
    d.status = "pending_studio_approval";
    id = create_booking(ctx, owner_id, d);
  });
  ctx.notifications.raise(
      owner_id, {{"type", "booking.requested"},
                 {"title", "New booking request"},
                 {"body", client_name + " asked to book " + (date.empty() ? "a session" : date) + "."},
                 {"bookingId", id},
                 {"entityType", "booking"},
                 {"entityId", id},
                 {"href", {{"tab", "bookings"}, {"bookingId", id}}},
                 {"actions", Json::array({"approve", "decline"})}});
  return id;
}

// The handler keeps a reference to ctx, so ctx has to outlive the router.
void register_booking_request_routes(Router& router, Context& ctx) {
  // Requests used to wait in a table of their own; they are bookings now.
  ctx.db.migrate(
      {"booking_requests",
       {"CREATE TABLE booking_requests (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id), "
        "client_name TEXT NOT NULL, date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'requested', "
        "created_at INTEGER NOT NULL, decided_at INTEGER)",
        "DROP TABLE booking_requests"}});

  if (ctx.options.test_control) {
    // Stands in for a client using the public booking page.
    router.post("/__test/booking-requests",
                [&ctx](Call& call) {
                  Json body = call.json();
                  // The route is public and has no principal to go by, so the e-mail in the body
                  // picks the studio.
                  auto owner = ctx.accounts.find_by_email(fields::required_string(body, "email"));
                  if (!owner) throw HttpError(404, "No account with that e-mail");
                  std::string id =
                      create_booking_request(ctx, owner->id, fields::required_string(body, "clientName"),
                                             fields::optional_string(body, "date").value_or(""));
                  reply_json(call.res, 201, {{"id", id}});
                },
                {.access = Access::Public});
  }
}

}  // namespace pelgo::service
