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

// The manual payment details the studio's client pages show: {bank: {bankName, bankAccountName,
// bankAccountNumberMasked} | null, mobileMoney: {label, type, number, account} | null,
// paymentInstructions}. A booking link travels further than the client, so the account number
// is masked here too; the studio gives the full number to the client itself.
Json manual_payment_details(Database& db, const std::string& owner_id);

void register_payment_settings_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
