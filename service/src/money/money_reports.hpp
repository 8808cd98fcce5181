#pragma once
// The Money dashboard over a range, the money report's files, and the monthly report e-mail
// (settings, and sending a month's report into the outbox).
#include <string>

#include "money/money_figures.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Outbox;

// Everything the owner's figures are summed from, counted as of `today` (YYYY-MM-DD).
money::Ledger load_ledger(Context& ctx, const std::string& owner_id, const std::string& today);

void register_money_report_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
