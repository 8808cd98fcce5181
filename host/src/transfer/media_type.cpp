#include "transfer/media_type.hpp"

#include <cctype>
#include <cstring>

namespace pelgo::transfer {
namespace {

bool is_token_char(char c) {
  // strchr also finds the terminating zero of its list, so a NUL character has to be ruled out
  // first.
  return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
}

std::string invalid_at(std::string_view v, std::size_t pos) {
  unsigned char c = static_cast<unsigned char>(v[pos]);
  std::string shown =
      (c >= 0x20 && c < 0x7F) ? std::string("'") + static_cast<char>(c) + "'" : "byte " + std::to_string(c);
  return "an invalid token was encountered, " + shown + " at position " + std::to_string(pos);
}

}  // namespace

std::optional<std::string> media_type_error(std::string_view v) {
  std::size_t i = 0;
  auto token = [&] {
    std::size_t start = i;
    while (i < v.size() && is_token_char(v[i])) ++i;
    return i > start;
  };
  auto skip_blanks = [&] {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  };
  // Both "" and "/png" lack a type, while " a/b" has an invalid character at position 0.
  if (!token()) return i < v.size() && v[i] != '/' ? invalid_at(v, i) : "the type is missing";
  if (i >= v.size() || v[i] != '/') {
    if (i < v.size()) return invalid_at(v, i);
    return std::string("a slash (/) was missing between the type and subtype");
  }
  ++i;
  if (!token()) return i < v.size() ? invalid_at(v, i) : "the subtype is missing";
  for (;;) {
    skip_blanks();
    if (i == v.size()) return std::nullopt;
    if (v[i] != ';') return invalid_at(v, i);
    // A semicolon must be followed by a parameter, so "a/b;" is rejected.
    ++i;
    skip_blanks();
    if (!token()) return i < v.size() ? invalid_at(v, i) : "a parameter name is missing";
    if (i >= v.size() || v[i] != '=')
      return std::string("an equals sign (=) was missing between a parameter and its value");
    ++i;
    if (i < v.size() && v[i] == '"') {
      for (++i; i < v.size() && v[i] != '"'; ++i) {
        // Steps over the backslash so that an escaped quote does not close the value; the escaped
        // character is still checked below.
        if (v[i] == '\\') ++i;
        // Line breaks inside a value would forge the part's headers.
        if (i < v.size() && ((static_cast<unsigned char>(v[i]) < 0x20 && v[i] != '\t') || v[i] == 0x7F))
          return invalid_at(v, i);
      }
      // A trailing backslash moves i one past the end, hence >= and not ==.
      if (i >= v.size()) return std::string("a quote (\") was missing from a parameter value");
      ++i;
    } else if (!token()) {
      return i < v.size() ? invalid_at(v, i) : "a parameter value is missing";
    }
  }
}

}  // namespace pelgo::transfer
