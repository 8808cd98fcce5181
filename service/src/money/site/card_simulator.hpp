#pragma once
// The stand-in card provider of the checkout: no card network is reached and no money moves.
// A card is approved when its number passes the Luhn check, its expiry month has not passed
// and its security code has 3 or 4 digits; 4000 0000 0000 0002 is always declined, as test
// cards of real providers are.
#include <string>

namespace pelgo::service {

struct CardResult {
  bool approved = false;
  std::string reason;  // why not, for the client
  std::string last4;
};

// `this_month` is YYYY-MM; `expiry` is MM/YY.
CardResult simulate_card_charge(const std::string& number, const std::string& expiry, const std::string& cvc,
                                const std::string& this_month);

}  // namespace pelgo::service
