/*
 * Checks and rounds amounts, and reads calendar days and months as text. The number checks and
 * day_of raise HTTP 400, while calendar_day and month_range answer nothing for bad input. Month
 * arithmetic uses one running index, year * 12 + month - 1, shared by months_between and
 * month_text.
 */
#include "money/money_amounts.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "http/http_error.hpp"

namespace pelgo::service::money {

namespace {

// Printing 15 digits and reading them back turns 100.49999999999999 into 100.5.
double denoise(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", x);
  return std::strtod(text, nullptr);
}

// Half up, as JavaScript's Math.round: ties go towards +infinity.
double round_half_up(double x) { return std::floor(x + 0.5) + 0.0; }

// `month` must be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Index 24314 gives 2026-03: 24314 / 12 is 2026, remainder 2.
std::string month_text(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", index / 12, index % 12 + 1);
  return text;
}

}  // namespace

double round_units(double x) { return round_half_up(denoise(x)); }

// Multiplying brings new noise, hence the second denoise: 1.005 becomes 100.5, then 101, then
// 1.01. Adding 0.0 turns a negative zero into plain zero.
double round2(double x) { return round_half_up(denoise(denoise(x) * 100)) / 100 + 0.0; }

double check_amount(double value, const std::string& label, AmountLimits limits) {
  // Comes first because NaN compares false with every limit below.
  if (!std::isfinite(value)) throw HttpError(400, label + " must be a number.");
  if (value < 0) throw HttpError(400, label + " cannot be negative.");
  if (limits.positive && value == 0) throw HttpError(400, label + " must be above 0.");
  if (limits.max && value > *limits.max) {
    char max[32];
    std::snprintf(max, sizeof max, "%g", *limits.max);
    throw HttpError(400, label + " must be at most " + max + ".");
  }
  return value;
}

// Numeric text is refused here, unlike in record_number.
double check_amount(const nlohmann::json& value, const std::string& label, AmountLimits limits) {
  if (!value.is_number()) throw HttpError(400, label + " must be a number.");
  return check_amount(value.get<double>(), label, limits);
}

std::optional<double> record_number(const nlohmann::json& record, const char* field) {
  if (!record.is_object() || !record.contains(field)) return std::nullopt;
  const auto& v = record[field];
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return std::nullopt;
  // Stays NaN unless a branch reads a number, so other types end in the 400.
  double n = NAN;
  if (v.is_number()) {
    n = v.get<double>();
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    char* end = nullptr;
    // Blanks may follow the number, other characters may not: "12 " reads 12, "12x" is refused.
    double parsed = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end && *end == '\0') n = parsed;
  }
  if (!std::isfinite(n)) throw HttpError(400, std::string(field) + " is not a number.");
  return n;
}

std::optional<std::string> calendar_day(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string day = value.get<std::string>().substr(0, 10);
  static const std::regex kDay(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  std::smatch m;
  if (!std::regex_match(day, m, kDay)) return std::nullopt;
  int year = std::stoi(m[1]), month = std::stoi(m[2]), d = std::stoi(m[3]);
  // The month is tested before days_in_month uses it; 2026-02-30 fails here.
  if (month < 1 || month > 12 || d < 1 || d > days_in_month(year, month)) return std::nullopt;
  return day;
}

std::string day_of(const nlohmann::json& value, const std::string& what) {
  auto day = calendar_day(value);
  if (!day) throw HttpError(400, what + " has no valid date.");
  return *day;
}

std::vector<std::string> months_between(const std::string& from, const std::string& to) {
  auto index = [](const std::string& day) {
    return std::stoi(day.substr(0, 4)) * 12 + std::stoi(day.substr(5, 2)) - 1;
  };
  std::vector<std::string> months;
  // A start month after the end month gives an empty list.
  for (int m = index(day_of(from, "The start")), end = index(day_of(to, "The end")); m <= end; ++m)
    months.push_back(month_text(m));
  return months;
}

std::optional<std::pair<std::string, std::string>> month_range(const std::string& month) {
  auto first = calendar_day(month + "-01");
  // calendar_day reads only ten characters, so without the length test "2026-03-15" would pass as
  // a month.
  if (month.size() != 7 || !first) return std::nullopt;
  int year = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2));
  char last[16];
  std::snprintf(last, sizeof last, "%s-%02d", month.c_str(), days_in_month(year, m));
  return std::make_pair(*first, std::string(last));
}

}  // namespace pelgo::service::money
