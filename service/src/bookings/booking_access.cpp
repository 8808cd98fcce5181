/*
 * Decides whether a user may reach a booking and what they may do there. reach_booking has let_in
 * find the user's standing, as owner or active team member, and then tests it against the caller's
 * need. A 404 means the booking is out of the user's reach, a 403 that a member lacks the
 * permission.
 */
#include "bookings/booking_access.hpp"

#include <algorithm>

#include "core/ids.hpp"
#include "store/database.hpp"

namespace pelgo::service {

bool BookingAccess::may(const char* flag) const {
  if (owner) return true;
  // A missing flag or a value that is not a boolean counts as no, so a flag stored as 1 grants
  // nothing.
  auto it = permissions.find(flag);
  return it != permissions.end() && it->is_boolean() && it->get<bool>();
}

bool BookingAccess::sees_gallery(const std::string& gallery_id) const {
  // An empty list means no restriction, not no galleries.
  return owner || allowed_event_ids.empty() ||
         std::find(allowed_event_ids.begin(), allowed_event_ids.end(), gallery_id) != allowed_event_ids.end();
}

bool BookingNeed::met_by(const BookingAccess& access) const {
  switch (who) {
    case Who::Anyone:
      return true;
    case Who::FlagHolder:
      return access.may(flag);
    case Who::Owner:
      return access.owner;
  }
  // Reached only if `who` holds none of the three values, and then refuses.
  return false;
}

namespace {

BookingAccess let_in(Database& db, const std::string& user_id, const std::string& booking_id) {
  if (!is_record_id(booking_id)) throw HttpError(404, "Booking not found");
  // The LEFT JOIN keeps the booking's row when the user has no membership, with null in the member
  // columns. The owner's case needs that, and the null marks an outsider below.
  auto row = db.query_one(
      "SELECT b.owner_id, m.permissions, m.allowed_event_ids FROM bookings b "
      "LEFT JOIN booking_members m ON m.booking_id = b.id AND m.team_member_id IN "
      "(SELECT t.id FROM team_invites t WHERE t.member_user_id = ? AND t.status = 'active' AND t.owner_id = b.owner_id) "
      "WHERE b.id = ?",
      {user_id, booking_id});
  if (!row) throw HttpError(404, "Booking not found");
  BookingAccess a;
  a.booking_id = booking_id;
  a.owner_id = row->text(0);
  a.owner = a.owner_id == user_id;
  if (a.owner) return a;
  // The same answer as for an unknown id, so an outsider does not learn that the booking exists.
  if (row->is_null(1)) throw HttpError(404, "Booking not found");
  Json perms = Json::parse(row->text(1), nullptr, false);
  if (perms.is_object()) a.permissions = perms;
  Json allowed = Json::parse(row->text(2), nullptr, false);
  if (allowed.is_array())
    for (const auto& id : allowed)
      if (id.is_string()) a.allowed_event_ids.push_back(id.get<std::string>());
  return a;
}

}  // namespace

BookingAccess reach_booking(Database& db, const std::string& user_id, const std::string& booking_id,
                            BookingNeed need) {
  BookingAccess a = let_in(db, user_id, booking_id);
  if (!need.met_by(a)) throw HttpError(403, "You don't have permission to do this on this booking");
  return a;
}

}  // namespace pelgo::service
