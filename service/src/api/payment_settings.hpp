#pragma once
// A studio's payment settings. This stand-in keeps the currency; payout details and
// payment providers are not connected here, so the settings report `configured` false.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_payment_settings_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
