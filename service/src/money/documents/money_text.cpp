/*
 * Turns an amount and a currency code into display text, working in whole cents so that rounding
 * is settled before the digits are split and grouped.
 */
#include "money/documents/money_text.hpp"

#include <cmath>
#include <cstdio>
#include <map>

namespace pelgo::service {

std::string currency_symbol(const std::string& code) {
  static const std::map<std::string, std::string> kSymbols = {{"NGN", "₦"}, {"KES", "KSh"}, {"GHS", "GH₵"},
                                                              {"ZAR", "R"}, {"USD", "$"},   {"GBP", "£"},
                                                              {"EUR", "€"}, {"CAD", "CA$"}, {"AUD", "A$"}};
  auto it = kSymbols.find(code);
  // An unlisted code stands in for its symbol, followed by a space, as in "XOF 500".
  return it == kSymbols.end() ? code + " " : it->second;
}

std::string format_money(double amount, const std::string& currency_code) {
  const bool negative = amount < 0;
  const long long cents = std::llround(std::fabs(amount) * 100);
  std::string whole = std::to_string(cents / 100);
  // Commas go in from the right, so earlier positions stay valid: 1234567 gets one at 4, then at
  // 1, giving 1,234,567.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
    whole.insert(static_cast<std::size_t>(i), ",");
  std::string text = whole;
  if (long long fraction = cents % 100) {
    char digits[8];
    // A trailing zero is dropped: 50 cents gives .5, while 5 cents gives .05.
    std::snprintf(digits, sizeof digits, fraction % 10 ? "%02lld" : "%lld",
                  fraction % 10 ? fraction : fraction / 10);
    text += "." + std::string(digits);
  }
  return (negative ? "-" : "") + currency_symbol(currency_code) + text;
}

}  // namespace pelgo::service
