#pragma once
// UTF-8 for every host area: file names are bytes on this platform, while the interface,
// JSON and the service only carry text.
#include <optional>
#include <string>
#include <string_view>

namespace pelgo::utf8 {

// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool is_valid(std::string_view bytes);

// Valid UTF-8 unchanged; every maximal invalid sequence becomes U+FFFD.
std::string lossy(std::string_view bytes);

// Code points of valid UTF-8, or nullopt.
std::optional<std::u32string> decode(std::string_view bytes);
std::string encode(std::u32string_view text);

// White space in the Unicode sense (the White_Space property).
bool is_white_space(char32_t c);
// `text` without white space at either end (invalid UTF-8 is returned unchanged).
std::string trim(std::string_view text);

}  // namespace pelgo::utf8
