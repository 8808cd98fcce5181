#pragma once
// The little UTF-8 handling the transfer texts need.
#include <optional>
#include <string>
#include <string_view>

namespace pelgo::transfer::utf8 {

// Code points of valid UTF-8, or nullopt (overlong forms and surrogates are invalid).
std::optional<std::u32string> decode(std::string_view bytes);
std::string encode(std::u32string_view text);
bool is_valid(std::string_view bytes);
// Invalid sequences become U+FFFD, so any server answer can travel in a JSON string.
std::string lossy(std::string_view bytes);

// White space in the Unicode sense (the White_Space property).
bool is_white_space(char32_t c);
// `text` without white space at either end (invalid UTF-8 is returned unchanged).
std::string trim(std::string_view text);

}  // namespace pelgo::transfer::utf8
