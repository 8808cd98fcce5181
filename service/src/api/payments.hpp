#pragma once
// A booking's money rows: recording payments (which fill the buckets and notify the studio
// live), receipts as PDF and their sending, invoice numbers and the sending of invoices
// made on the desktop. Payments are bookkeeping only: no money moves here.
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Outbox;

// The booking as the interface reads it, with its installment plan (`paymentSchedule`).
Json booking_with_plan(Context& ctx, const std::string& booking_id, const std::string& viewer_id);
// The studio's currency code ("NGN" unless set).
std::string studio_currency(Context& ctx, const std::string& owner_id);

void register_payment_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
