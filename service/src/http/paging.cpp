/*
 * Reads paging numbers from the query string, with the range check and the error kept in
 * read_count(). An absent or empty parameter gives the fallback, which is not itself checked
 * against the range.
 */
#include "http/paging.hpp"

#include <charconv>

namespace pelgo::service {
namespace {
std::int64_t read_count(const Call& call, const char* name, std::int64_t fallback, std::int64_t min,
                        std::int64_t max) {
  auto text = call.query(name);
  if (!text || text->empty()) return fallback;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // from_chars stops at the first character that does not fit, so the test of `end` refuses
  // "10abc". The error code covers text without a number and values too large for 64 bits.
  if (ec != std::errc() || end != text->data() + text->size() || value < min || value > max)
    throw HttpError(400, std::string("'") + name + "' must be a whole number from " + std::to_string(min) +
                             " to " + std::to_string(max));
  return value;
}
}  // namespace

std::int64_t read_limit(const Call& call, std::int64_t fallback, std::int64_t ceiling) {
  return read_count(call, "limit", fallback, 1, ceiling);
}

PageRequest read_page(const Call& call, std::int64_t fallback_limit, std::int64_t ceiling) {
  return {read_limit(call, fallback_limit, ceiling), read_count(call, "skip", 0, 0, INT32_MAX)};
}

}  // namespace pelgo::service
