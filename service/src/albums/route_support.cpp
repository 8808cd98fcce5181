/*
 * Reads optional fields from a request body or query string. An absent value comes back as nullopt
 * and a wrong one throws a 400 error naming the field.
 */
#include "albums/route_support.hpp"

#include <charconv>

namespace pelgo::service::albums {

std::optional<std::vector<std::string>> optional_string_list(const Json& body, const char* key) {
  auto it = body.find(key);
  // An explicit null counts as absent; an empty list does not, and comes back as an empty vector.
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) throw HttpError(400, std::string("'") + key + "' must be a list of ids");
  std::vector<std::string> out;
  for (const Json& v : *it) {
    if (!v.is_string()) throw HttpError(400, std::string("'") + key + "' must be a list of ids");
    out.push_back(v.get<std::string>());
  }
  return out;
}

std::optional<int> optional_int_in(const Json& body, const char* key, int lo, int hi) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // 3.0 is refused because the JSON library parses it as a float. The range is checked as long
  // long before narrowing, so 4294967301 is not cut down to 5.
  if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
    throw HttpError(400, std::string("'") + key + "' must be a whole number from " + std::to_string(lo) +
                             " to " + std::to_string(hi));
  return static_cast<int>(it->get<long long>());
}

std::optional<int> query_int_in(const Call& call, const char* key, int lo, int hi) {
  auto text = call.query(key);
  if (!text || text->empty()) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  // from_chars stops at the first character it cannot use, so "12x" reads as 12 and is refused
  // because the end was not reached. A number too large for int sets ec.
  if (ec != std::errc() || end != text->data() + text->size() || v < lo || v > hi)
    throw HttpError(400, std::string("'") + key + "' must be a whole number from " + std::to_string(lo) +
                             " to " + std::to_string(hi));
  return v;
}

}  // namespace pelgo::service::albums
