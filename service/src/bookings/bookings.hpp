#pragma once
// Bookings: one job for one client, with its date, what was sold, its invoice and payment
// plan, its team members and its galleries. This module creates the booking tables (shaped
// for the whole record; written through booking_store) and answers create, list (filters
// and paging) and detail.
#include <cstdint>
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

struct BookingDraft {
  std::string title = "Project";
  std::optional<std::string> client_id;  // checked to belong to the owner
  std::optional<std::string> event_date, event_end_date, event_time, event_end_time, event_location,
      custom_note, payment_due_date, calendar_id;
  std::optional<std::int64_t> headcount;
  std::optional<double> deposit_percent;
  bool is_all_day = false;
  bool is_standalone = false;  // made only to hold one gallery
  std::string status = "active";
  std::string booking_type = "shoot";
  std::string workflow_mode = "photo_selection";
  double total_amount = 0, deposit_amount = 0, amount_paid = 0;
};

// Stores a booking with a fresh booking code; answers its id. 404 for a client the owner
// does not have.
std::string create_booking(Context& ctx, const std::string& owner_id, const BookingDraft& draft);
// The booking as the interface reads it (`Booking`), seen by `viewer_id`.
Json booking_json(Context& ctx, const std::string& booking_id, const std::string& viewer_id);

void register_booking_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
