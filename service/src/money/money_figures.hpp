#pragma once
// The cash-basis money arithmetic: how one payment fills the buckets, the dashboard's figures
// for a range, and the sums of the report's sections. Money counts on the day it was received
// or spent; receivables are what active bookings still owe today. Inputs are records in the
// shapes the service stores and answers; bad records are refused (HttpError 400), never summed.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::money {

struct Allocation {
  std::string rule_id, bucket_id;
  double amount = 0;
};

// Active rules apply in their order: every-payment rules always, first-payment rules only on a
// booking's first payment. A percentage rule (`value` a fraction 0 … 1) takes its share to the
// cent, a fixed rule its amount; together they never take more than the payment.
std::vector<Allocation> allocate_payment(double amount, const nlohmann::json& rules, bool first_payment);

struct LedgerPayment {
  double amount = 0;
  std::string paid_on;  // YYYY-MM-DD
  std::string method;
  std::optional<std::string> client_id, booking_id;
};

struct LedgerExpense {
  double amount = 0;
  std::string occurred_on;
  std::string scope;  // "studio" or "booking"
  std::optional<std::string> category_id;
};

struct Movement {
  std::string type;  // "credit" or a withdrawal
  double amount = 0;
  std::string day;
};

// Checked reads of records ({amount, paidOn, method, clientId?, bookingId?},
// {amount, occurred_on, scope, category_id?}, {type, amount, created_at}).
LedgerPayment ledger_payment(const nlohmann::json& record);
LedgerExpense ledger_expense(const nlohmann::json& record);
Movement ledger_movement(const nlohmann::json& record);

struct DateRange {
  std::string from, to;  // YYYY-MM-DD, inclusive
};

struct Ledger {
  std::string today;
  std::vector<LedgerPayment> payments;
  std::vector<LedgerExpense> expenses;
  nlohmann::json categories = nlohmann::json::array();  // [{id, name, color}]
  nlohmann::json buckets = nlohmann::json::array();     // [{id, name, color, balance}]
  std::vector<Movement> movements;
  std::vector<nlohmann::json> bookings;  // as the interface reads them
};

// The dashboard's computed keys (`rangeCollected`, `collectedByMonth`, `spent…`, `netCash`,
// `allocationBuckets`, receivables and `clientReceivables`).
nlohmann::json dashboard_figures(const Ledger& ledger, const DateRange& range);

struct ReportFilter {
  std::vector<std::string> include;     // "income", "expenses", "outstanding", "buckets"
  std::vector<std::string> methods;     // empty keeps all
  std::vector<std::string> categories;  // empty keeps all ("" for uncategorised)
  std::string scope = "all";            // "all", "studio", "job"
  std::optional<std::string> client_id;
};

// The payments and expenses a report lists under the filter, and the sums of its sections:
// {income: {total, count, byMethod}, expenses: {total, count, byCategory},
//  outstanding: {total, count, overdue}, buckets: {balance, credited, withdrawn}}.
std::vector<LedgerPayment> report_payments(const Ledger& ledger, const DateRange& range,
                                           const ReportFilter& filter);
std::vector<LedgerExpense> report_expenses(const Ledger& ledger, const DateRange& range,
                                           const ReportFilter& filter);
nlohmann::json report_sums(const Ledger& ledger, const DateRange& range, const ReportFilter& filter);

}  // namespace pelgo::service::money
