#pragma once
// Paths go to the system as C strings, and its failures come back as error numbers.
#include <string>
#include <string_view>
#include <system_error>

namespace pelgo::files {

// A NUL byte would cut the C string short and name a different file, so such paths are refused.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }
inline constexpr std::string_view kNulPathText = "path contains a NUL byte";

// The system's text for an error number, e.g. "No such file or directory".
inline std::string system_error_text(int error) { return std::generic_category().message(error); }

}  // namespace pelgo::files
