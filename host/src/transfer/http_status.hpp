#pragma once
// Status codes as the transfer messages show them: "403 Forbidden".
#include <string>

namespace pelgo::transfer {

// The number, a space and the standard reason phrase; "<unknown status code>" for codes without one.
std::string status_text(long status);

inline bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace pelgo::transfer
