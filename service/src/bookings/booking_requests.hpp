#pragma once
// Bookings that clients make themselves from the studio's public booking page: a booking
// (and its client) waiting in "pending_studio_approval" until the studio approves or
// declines it, with a "booking.requested" notification carrying both actions.
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

// Makes the waiting booking for `owner_id` and raises its notification; answers its id.
std::string create_booking_request(Context& ctx, const std::string& owner_id, const std::string& client_name,
                                   const std::string& date);

void register_booking_request_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
