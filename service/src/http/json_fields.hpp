#pragma once
// Typed reads of JSON body fields; a missing required field or a wrong type is a 400
// naming the field.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace pelgo::service::fields {

std::string required_string(const nlohmann::json& body, const char* key);
std::optional<std::string> optional_string(const nlohmann::json& body, const char* key);
std::optional<bool> optional_bool(const nlohmann::json& body, const char* key);
std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* key);
std::optional<nlohmann::json> optional_object(const nlohmann::json& body, const char* key);

}  // namespace pelgo::service::fields
