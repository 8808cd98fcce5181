#pragma once
// File names on this platform are bytes; the interface only sees text. These helpers
// decide which names are text and turn the others into text without failing.
#include <string>
#include <string_view>

namespace pelgo::files {

bool is_utf8(std::string_view bytes);

// Valid UTF-8 unchanged; every maximal invalid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace pelgo::files
