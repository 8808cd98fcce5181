/*
 * Serves the three moments routes of a booking, whose state is a single booking_moments row: no
 * row means the picks are off. Each handler first gets past reach_booking with the flag it needs.
 * Reading and changing both answer through moments_json, which reads the row afresh, so a reply to
 * a change shows what was stored.
 */
#include "bookings/booking_moments.hpp"

#include <algorithm>

#include "bookings/booking_access.hpp"
#include "galleries/galleries_store.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The 400 message in set_moments spells out these two numbers and has to be changed with them.
constexpr std::int64_t kMinLimit = 4, kMaxLimit = 30;

// Text that is not valid JSON, or is JSON but not a list, counts as an empty list instead of
// failing the request.
Json ids(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  return j.is_array() ? j : Json::array();
}

Json moments_json(Context& ctx, const std::string& booking_id) {
  auto r = ctx.db.query_one(
      "SELECT status, photo_limit, photo_ids, event_ids, title, invited_at, submitted_at FROM booking_moments"
      " WHERE booking_id = ?",
      {booking_id});
  if (!r) return {{"moments", nullptr}};
  const auto booking = ctx.galleries.booking(booking_id);
  std::int64_t delivered = 0;
  // Each comparison adds 0 or 1, so this counts the galleries that are edited or delivered.
  for (const auto& g : ctx.galleries.galleries_of_booking(booking_id))
    delivered += g.status == "edited" || g.status == "delivered";
  const Json photo_ids = ids(r->text(2));
  // A time that was never set is sent as null; the argument is the column's position in the query
  // above.
  auto time = [&](std::size_t i) { return r->is_null(i) ? Json(nullptr) : Json(iso8601_utc(r->integer(i))); };
  return {{"moments",
           {{"status", r->text(0)},
            {"photo_limit", r->integer(1)},
            {"pick_count", photo_ids.size()},
            {"photo_ids", photo_ids},
            {"event_ids", ids(r->text(3))},
            {"title", r->is_null(4) ? Json(nullptr) : Json(r->text(4))},
            {"invited_at", time(5)},
            {"submitted_at", time(6)},
            {"delivered_collection_count", delivered},
            {"client_has_email", booking && booking->client_email && !booking->client_email->empty()}}}};
}

void get_moments(Context& ctx, Call& call) {
  const BookingAccess access =
      reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canViewGallery"));
  reply_json(call.res, 200, moments_json(ctx, access.booking_id));
}

// Handles two kinds of request: reopening submitted picks, or setting the limit, which also turns
// the picks on when there is no row yet.
void set_moments(Context& ctx, Call& call) {
  const BookingAccess access =
      reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canManageEvents"));
  const Json body = call.json();
  // Read once before any write, because it later selects both insert or update and the status 201
  // or 200.
  const bool on =
      ctx.db.query_one("SELECT 1 FROM booking_moments WHERE booking_id = ?", {access.booking_id}).has_value();
  // Reopening wins over the rest of the body: a "photo_limit" sent along is ignored, and the picks
  // and the limit stay as they are.
  if (fields::optional_bool(body, "reopen").value_or(false)) {
    if (!on) throw HttpError(409, "Photobook picks are not on for this booking", "moments_off");
    ctx.db.exec("UPDATE booking_moments SET status = 'open', submitted_at = NULL WHERE booking_id = ?",
                {access.booking_id});
    return reply_json(call.res, 200, moments_json(ctx, access.booking_id));
  }
  const auto limit = fields::optional_integer(body, "photo_limit");
  if (!limit || *limit < kMinLimit || *limit > kMaxLimit)
    throw HttpError(400, "'photo_limit' must be a whole number from 4 to 30, or send 'reopen': true");
  ctx.db.transaction([&] {
    if (!on) {
      // Names only the booking and the limit, so the other columns start from the table's
      // defaults.
      ctx.db.exec("INSERT INTO booking_moments (booking_id, photo_limit) VALUES (?, ?)",
                  {access.booking_id, *limit});
      // Leaves only the transaction's lambda; the reply below is still sent.
      return;
    }
    // A lower limit keeps the first picks.
    auto picks = ids(
        ctx.db.query_one("SELECT photo_ids FROM booking_moments WHERE booking_id = ?", {access.booking_id})
            ->text(0));
    // With 14 picks and a new limit of 10, the last four are dropped. Raising the limit later does
    // not bring them back.
    if (static_cast<std::int64_t>(picks.size()) > *limit) picks.erase(picks.begin() + *limit, picks.end());
    ctx.db.exec("UPDATE booking_moments SET photo_limit = ?, photo_ids = ? WHERE booking_id = ?",
                {*limit, picks.dump(), access.booking_id});
  });
  reply_json(call.res, on ? 200 : 201, moments_json(ctx, access.booking_id));
}

void clear_moments(Context& ctx, Call& call) {
  const BookingAccess access =
      reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canManageEvents"));
  // Deleting the row discards picks, title and dates together. When there was no row the answer is
  // the same, so the call can be repeated.
  ctx.db.exec("DELETE FROM booking_moments WHERE booking_id = ?", {access.booking_id});
  reply_json(call.res, 200, {{"moments", nullptr}});
}

}  // namespace

void register_booking_moments_routes(Router& router, Context& ctx) {
  router.get("/bookings/{id}/moments", [&ctx](Call& call) { get_moments(ctx, call); });
  router.put("/bookings/{id}/moments", [&ctx](Call& call) { set_moments(ctx, call); });
  router.del("/bookings/{id}/moments", [&ctx](Call& call) { clear_moments(ctx, call); });
}

}  // namespace pelgo::service
