#pragma once
// Booking requests that clients send from the studio's public booking page, and the
// studio's answer to them (approve or decline) from the notification centre.
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

// Records a request for `owner_id` and raises its "booking.requested" notification;
// returns the request's id.
std::string create_booking_request(Context& ctx, const std::string& owner_id, const std::string& client_name,
                                   const std::string& date);

void register_booking_request_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
