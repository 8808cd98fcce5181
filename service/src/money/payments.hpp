#pragma once
// A booking's money rows: recording payments (which fill the buckets and notify the studio
// live), receipts as PDF and their sending, invoice numbers and the sending of invoices
// made on the desktop. Payments are bookkeeping only: no money moves here.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Outbox;

// The booking as the interface reads it, with its invoice number once it has one.
Json booking_with_plan(Context& ctx, const std::string& booking_id, const std::string& viewer_id);

struct PaymentIn {
  std::string booking_id, owner_id;
  std::string type;    // "deposit" or "balance"
  std::string method;  // bank_transfer, card, cash, mobile_money or other
  double amount = 0;   // checked positive by the caller
  std::optional<std::string> note;
};

// Records a payment of the owner's booking, fills the buckets and notifies the studio live;
// answers the payment's id. 400 when the amount is more than the booking still owes.
std::string record_payment(Context& ctx, const PaymentIn& payment);
// The studio's currency code ("NGN" unless set).
std::string studio_currency(Context& ctx, const std::string& owner_id);

void register_payment_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
