#pragma once
// A studio's payment settings: the currency (and the payout region it implies), the manual
// payment details clients pay into, automatic collection with its payout destination, and the
// Stripe connection. Account numbers are stored in full but only ever answered masked; a
// change of an existing payout destination needs a one-time code e-mailed to the owner.
// Providers are simulated: no real money moves.
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;
class Outbox;

// What a client needs to pay the studio by hand, for the checkout and the booking's invoice:
// {bank: {bankName, bankAccountName, bankAccountNumber} | null, mobileMoney: {label, type,
// number, account} | null, paymentInstructions}. The collection account is given in full, since
// a transfer needs it; the payout account never leaves the service.
Json manual_payment_details(Database& db, const std::string& owner_id);
// Card collection stops when the Stripe connection goes, except in currencies collected
// without it (NGN, KES, GHS, ZAR).
void stop_card_collection(Database& db, const std::string& owner_id);

void register_payment_settings_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
