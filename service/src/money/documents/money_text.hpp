#pragma once
// Amounts as documents show them: the currency's symbol, then the amount with thousands
// grouped and at most 2 decimals ("₦100,000", "$12.5").
#include <string>

namespace pelgo::service {

std::string currency_symbol(const std::string& code);
std::string format_money(double amount, const std::string& currency_code);

}  // namespace pelgo::service
