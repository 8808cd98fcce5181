/*
 * Checks dates and times by fixed character positions, so "2024-6-1" or "9:30" is refused for its
 * length. Both optional readers go through checked(), which takes the validity test and the
 * wording of the error as parameters.
 */
#include "http/calendar_fields.hpp"

#include "http/http_error.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service::fields {
namespace {

// The range is not checked here, so callers test the length first. The -1 for a non-digit lies
// below every lower bound they compare with, so they need no separate test for it.
int digits(std::string_view s, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

std::optional<std::string> checked(const nlohmann::json& body, const char* key,
                                   bool (*valid)(std::string_view), const char* form) {
  auto v = optional_string(body, key);
  // An empty string counts as no value and never reaches the validity test.
  if (!v || v->empty()) return std::nullopt;
  if (!valid(*v)) throw HttpError(400, std::string("'") + key + "' must be " + form);
  return v;
}

}  // namespace

bool is_date(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By this rule 2024 and 2000 are leap years and 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month was checked above, so the index stays within 0 to 11. "2024-02-29" passes with 28 +
  // 1 days, "2023-02-29" does not.
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool is_time_of_day(std::string_view s) {
  if (s.size() != 5 || s[2] != ':') return false;
  int h = digits(s, 0, 2), m = digits(s, 3, 2);
  return h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

std::optional<std::string> optional_date(const nlohmann::json& body, const char* key) {
  return checked(body, key, is_date, "a date as YYYY-MM-DD");
}

std::optional<std::string> optional_time(const nlohmann::json& body, const char* key) {
  return checked(body, key, is_time_of_day, "a time as HH:MM");
}

}  // namespace pelgo::service::fields
