/*
 * Reads typed values out of a JSON body, with `find` deciding whether a field is there and each
 * reader then checking its type. Null counts as absent, so clients can send it for a field they
 * leave out.
 */
#include "http/json_fields.hpp"

#include "http/http_error.hpp"

namespace pelgo::service::fields {
namespace {
// The pointer leads into `body` and is good only while that lives unchanged; the readers copy the
// value out before they return.
const nlohmann::json* find(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}
[[noreturn]] void wrong_type(const char* key, const char* type) {
  throw HttpError(400, std::string("'") + key + "' must be " + type);
}
}  // namespace

// Only absence and null fail here: an empty string passes, so a caller that needs text must test
// for it.
std::string required_string(const nlohmann::json& body, const char* key) {
  auto value = optional_string(body, key);
  if (!value) throw HttpError(400, std::string("'") + key + "' is required");
  return *value;
}

std::optional<std::string> optional_string(const nlohmann::json& body, const char* key) {
  const auto* v = find(body, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrong_type(key, "a string");
  return v->get<std::string>();
}

std::optional<bool> optional_bool(const nlohmann::json& body, const char* key) {
  const auto* v = find(body, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrong_type(key, "true or false");
  return v->get<bool>();
}

std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* key) {
  const auto* v = find(body, key);
  if (!v) return std::nullopt;
  // The test is on the JSON type, not the value: 3 is accepted, while 3.0 is a floating-point
  // number and gets a 400.
  if (!v->is_number_integer()) wrong_type(key, "a whole number");
  return v->get<std::int64_t>();
}

std::optional<nlohmann::json> optional_object(const nlohmann::json& body, const char* key) {
  const auto* v = find(body, key);
  if (!v) return std::nullopt;
  if (!v->is_object()) wrong_type(key, "an object");
  return *v;
}

}  // namespace pelgo::service::fields
