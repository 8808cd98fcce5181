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
  Json permissions = Json::object();           // a member's flags ("canViewGallery", …)
  std::vector<std::string> allowed_event_ids;  // a member limited to some galleries; empty: all

  bool may(const char* flag) const;
  bool sees_gallery(const std::string& gallery_id) const;
};

// What a caller needs of a booking beyond being let in: nothing more, one of a member's
// flags (the studio holds them all), or being the studio itself.
struct BookingNeed {
  enum class Who { Anyone, FlagHolder, Owner };
  Who who = Who::Anyone;
  const char* flag = nullptr;

  bool met_by(const BookingAccess& access) const;
};
inline constexpr BookingNeed kSharedWith{BookingNeed::Who::Anyone};  // the studio or any member added to it
inline constexpr BookingNeed kOwnerOnly{BookingNeed::Who::Owner};
constexpr BookingNeed holding(const char* flag) { return {BookingNeed::Who::FlagHolder, flag}; }

// 404 "Booking not found" unless the user owns the booking or is an active member added to
// it; then 403 when the member does not meet `need`.
BookingAccess reach_booking(Database& db, const std::string& user_id, const std::string& booking_id,
                            BookingNeed need);

}  // namespace pelgo::service
