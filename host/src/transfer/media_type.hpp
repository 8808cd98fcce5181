#pragma once
// Checks a MIME type ("type/subtype" with optional "; name=value" parameters) before it goes
// into a request.
#include <optional>
#include <string>
#include <string_view>

namespace pelgo::transfer {

// Why `value` is not a valid MIME type, or nullopt when it is.
std::optional<std::string> media_type_error(std::string_view value);

}  // namespace pelgo::transfer
