#pragma once
// When a booking would clash: other bookings of the studio on the same calendar whose days
// and hours overlap, and days the studio blocked. Answers "/bookings/check-conflicts" and the
// month schedule "/bookings/calendar".
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

// 409 with the clash described when the body's calendar and date clash and the body does not
// say `allowConflict`.
void check_schedule_clash(Context& ctx, const std::string& owner_id, const Json& body,
                          const std::optional<std::string>& exclude_booking_id);

void register_booking_schedule_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
