#pragma once
// Who may do what with a booking: its studio (the owner), or a team member the studio
// added to it, within the member's permission flags and collections. Anyone else learns
// nothing: the booking is "not found".
#include <string>
#include <vector>

#include "http/router.hpp"

namespace pelgo::service {

class Database;

struct BookingAccess {
  std::string booking_id;
  std::string owner_id;
  bool owner = false;
  Json permissions = Json::object();          // a member's flags ("canViewGallery", …)
  std::vector<std::string> allowed_event_ids;  // a member limited to some galleries; empty: all

  bool may(const char* flag) const;
  bool sees_gallery(const std::string& gallery_id) const;
};

// 404 unless the user owns the booking or is an active member added to it.
BookingAccess booking_access(Database& db, const std::string& user_id, const std::string& booking_id);
// As `booking_access`, then 403 for a member without `flag` (or for any member when `flag` is null).
BookingAccess require_booking(Database& db, const std::string& user_id, const std::string& booking_id,
                              const char* flag = nullptr);

}  // namespace pelgo::service
