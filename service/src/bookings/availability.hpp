#pragma once
// The studio's availability ("/scheduling/availability"): weekly hours, date overrides
// (blocked days, custom hours), slot length and booking rules. Stored as one document per
// studio; PUT changes the fields it names and answers the whole document.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

// True when `date` is blocked for `calendar_id` (a block without calendars blocks them all).
bool date_blocked(Database& db, const std::string& owner_id, const std::string& date,
                  const std::optional<std::string>& calendar_id);

void register_availability_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
