#pragma once
// The Stripe connection of a studio outside the home regions, simulated: "connect" and
// "manage" answer an address of a local onboarding page; completing it there marks the
// connection ready. No account is opened anywhere and no real money moves.
#include <functional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

// {connected, chargesEnabled, payoutsEnabled, detailsSubmitted, status ("none", "pending", "ready")}.
Json stripe_connection(Database& db, const std::string& owner_id);
Json stripe_country(Database& db, const std::string& owner_id);
Json stripe_countries();
void check_stripe_country(const std::string& code);
// "" clears the country.
void set_stripe_country(Database& db, const std::string& owner_id, const std::string& code);

// `settings` answers the studio's payment settings after a disconnect.
void register_stripe_connect_routes(Router& router, Context& ctx,
                                    const std::function<Json(const std::string&)>& settings);

}  // namespace pelgo::service
