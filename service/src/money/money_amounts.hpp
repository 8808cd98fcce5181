#pragma once
// Checked reading and rounding of amounts and calendar dates for the payments and money
// arithmetic. Amounts are numbers in major units of the studio's currency; prices and shares
// round to whole units, sums to the cent. Every rounding first drops binary noise (15
// significant digits) and then rounds half up, as a person doing the sum by hand would.
// Bad input raises HttpError 400 with a message that names what was wrong.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace pelgo::service::money {

double round_units(double x);
double round2(double x);

struct AmountLimits {
  std::optional<double> max;  // inclusive
  bool positive = false;      // zero refused too
};

// A number the caller gave: refused unless it is a finite number, not negative (not zero when
// `positive`) and at most `max`. `label` starts the message ("The payment must be a number.").
double check_amount(const nlohmann::json& value, const std::string& label, AmountLimits limits = {});
double check_amount(double value, const std::string& label, AmountLimits limits = {});

// A number field of a record: absent, null or "" reads as nothing; numbers and numeric text are
// read; anything else is refused, naming the field.
std::optional<double> record_number(const nlohmann::json& record, const char* field);

// The date of the first 10 characters of a text ("2026-03-01T10:00:00Z" reads 2026-03-01),
// when it is a real date.
std::optional<std::string> calendar_day(const nlohmann::json& value);
// As `calendar_day`, but refused with "{what} has no valid date."
std::string day_of(const nlohmann::json& value, const std::string& what);
// The months ("YYYY-MM") from the month of `from` to the month of `to`.
std::vector<std::string> months_between(const std::string& from, const std::string& to);
// The first and last day of the month "YYYY-MM"; nothing when it is not a month.
std::optional<std::pair<std::string, std::string>> month_range(const std::string& month);

}  // namespace pelgo::service::money
