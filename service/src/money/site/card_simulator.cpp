/*
 * Decides a card charge from the typed details alone and answers with a result instead of
 * throwing. The checks run in the order number, expiry, security code, and the first failure
 * supplies the reason.
 */
#include "money/site/card_simulator.hpp"

#include <cctype>

namespace pelgo::service {
namespace {

bool luhn_ok(const std::string& digits) {
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    // Every second digit from the right is doubled, and a two-digit result is reduced to its digit
    // sum: 8 gives 16, then 7.
    if (twice && (d *= 2) > 9) d -= 9;
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool all_digits(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  // Empty text is refused too, as the loop alone would accept it.
  return !s.empty();
}

}  // namespace

CardResult simulate_card_charge(const std::string& number, const std::string& expiry, const std::string& cvc,
                                const std::string& this_month) {
  std::string digits;
  for (unsigned char c : number) {
    if (c == ' ' || c == '-') continue;
    if (!std::isdigit(c)) return {false, "Enter the card number in digits."};
    digits += static_cast<char>(c);
  }
  if (digits.size() < 12 || digits.size() > 19 || !luhn_ok(digits))
    return {false, "That card number isn't valid."};
  if (expiry.size() != 5 || expiry[2] != '/' || !all_digits(expiry.substr(0, 2)) ||
      !all_digits(expiry.substr(3, 2)))
    return {false, "Enter the expiry date as MM/YY."};
  const int month = std::stoi(expiry.substr(0, 2));
  if (month < 1 || month > 12) return {false, "Enter the expiry date as MM/YY."};
  // Year before month makes the text comparison follow the calendar: 04/27 becomes 2027-04 and is
  // still accepted during that month.
  const std::string expires = "20" + expiry.substr(3, 2) + "-" + expiry.substr(0, 2);
  if (expires < this_month) return {false, "This card has expired."};
  if ((cvc.size() != 3 && cvc.size() != 4) || !all_digits(cvc))
    return {false, "Enter the 3 or 4 digit security code."};
  // Unlike the refusals above, this one also returns the last four digits.
  if (digits == "4000000000000002")
    return {false, "Your card was declined.", digits.substr(digits.size() - 4)};
  return {true, {}, digits.substr(digits.size() - 4)};
}

}  // namespace pelgo::service
