#pragma once
// Dates ("YYYY-MM-DD", a real calendar day) and times of day ("HH:MM") in JSON bodies; a
// malformed one is a 400 naming the field. Absent, null and "" read as no value.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace pelgo::service::fields {

bool is_date(std::string_view text);
bool is_time_of_day(std::string_view text);
std::optional<std::string> optional_date(const nlohmann::json& body, const char* key);
std::optional<std::string> optional_time(const nlohmann::json& body, const char* key);

}  // namespace pelgo::service::fields
