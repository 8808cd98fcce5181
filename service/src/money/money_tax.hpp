#pragma once
// The tax rate and label invoices use, and how part hours of overtime are billed.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_money_tax_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
