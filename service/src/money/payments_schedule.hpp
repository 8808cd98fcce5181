#pragma once
// A booking's invoice figures and payment schedule, read from the booking as the interface
// reads it (`Booking` JSON): the total reconciled from its parts, the deposit it requires,
// the schedule rows (installment plan, Deposit and Balance, or one Full payment; the last row
// takes the remainder) and the walk of what was paid over those rows.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelgo::service::money {

struct InvoiceFigures {
  double total = 0, deposit = 0, paid = 0, balance = 0;
};

// The deposit asked for a total, from the stored percent and amount.
double deposit_required(double total, double deposit_percent, double deposit_amount);
InvoiceFigures invoice_figures(const nlohmann::json& booking);

struct ScheduleRow {
  std::string label;
  double amount = 0;
  std::optional<std::string> due_date;  // YYYY-MM-DD; none when due at once or unknown
  bool settled = false;
  double outstanding = 0;
  bool overdue = false;
};

struct ScheduleWalk {
  std::vector<ScheduleRow> rows;
  std::optional<std::size_t> next_index;  // the first unsettled row
  bool any_overdue = false;
};

std::vector<ScheduleRow> schedule_rows(const nlohmann::json& booking, double total, double deposit);
// Payments fill the rows in order; a row due before `today` (YYYY-MM-DD) with money
// outstanding is overdue.
ScheduleWalk walk_schedule(std::vector<ScheduleRow> rows, double paid, const std::string& today);
// Rows and walk of a booking in one step.
ScheduleWalk booking_schedule(const nlohmann::json& booking, const std::string& today);

// Counts for money owed: a status is set and it is not cancelled, declined or awaiting approval.
bool is_active_booking(const nlohmann::json& booking);

struct Receivable {
  std::string id;
  std::optional<std::string> client_id, client_name;
  std::string booking_label;
  double amount_due = 0;
  std::optional<std::string> due_date;
  bool is_overdue = false;
  std::string status;
};

// What an active booking still owes as of `today`, or nothing.
std::optional<Receivable> receivable_of(const nlohmann::json& booking, const std::string& today);

}  // namespace pelgo::service::money
