#pragma once
// The list and number fields of album bodies.
#include <optional>
#include <string>
#include <vector>

#include "http/router.hpp"

namespace pelgo::service::albums {

// A list of strings, or nothing when the field is absent; 400 naming the field otherwise.
std::optional<std::vector<std::string>> optional_string_list(const Json& body, const char* key);
// A whole number from `lo` to `hi` in the body or query; 400 naming the field otherwise.
std::optional<int> optional_int_in(const Json& body, const char* key, int lo, int hi);
std::optional<int> query_int_in(const Call& call, const char* key, int lo, int hi);

}  // namespace pelgo::service::albums
