#pragma once
// What a booking sells and how it is paid: packages and add-ons with quantities (each line
// keeps the name and price it was sold at), quote lines, location fee, discount, VAT, deposit
// and the installment plan. Read from a create or edit body (only the fields present), stored
// in the booking's tables, and the booking's totals computed from them the way the booking
// form computes its quote.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelgo::service {

class Database;

struct SoldLine {
  std::string item_id, name;
  double price = 0, quantity = 1;
};

struct QuoteLineIn {
  std::string rule_type, label;
  double quantity = 0, unit_amount = 0, amount = 0;
  std::optional<std::string> rule_text;
};

struct InstallmentIn {
  std::string label;
  double percent = 0;
  std::string due_on;
  std::optional<std::string> due_date;
};

// Each member is set only when the body named it.
struct PricingChange {
  std::optional<std::vector<SoldLine>> packages, add_ons;
  std::optional<std::vector<QuoteLineIn>> quote_lines;
  std::optional<std::vector<InstallmentIn>> schedule;  // empty: no plan
  std::optional<double> location_fee, discount_amount, discount_percent, vat_rate, deposit_percent,
      deposit_amount, client_total;
  std::optional<std::optional<std::string>> tax_label;

  bool changes_price() const;
};

// The booking's figures computed from its pricing.
struct PricingTotals {
  double total = 0, vat = 0, discount = 0, deposit = 0;
};

// 400 for malformed values, 404 for a package or add-on the owner does not have.
PricingChange read_pricing(Database& db, const std::string& owner_id, const nlohmann::json& body);
// Stores what changed and recomputes the booking's totals, VAT, discount and deposit.
void store_pricing(Database& db, const std::string& booking_id, const PricingChange& change);
// serviceIds, serviceQuantities, addOnIds, addOnQuantities, quoteLines and paymentSchedule.
nlohmann::json pricing_json(Database& db, const std::string& booking_id);

}  // namespace pelgo::service
