/*
 * Converts between UTF-8 bytes and code points, and builds validation, repair and trimming on
 * that. One strict decoder, next, serves both decode, which gives up at the first bad sequence,
 * and lossy, which replaces and carries on. trim goes through decode and encode so that it
 * compares whole code points rather than bytes.
 */
#include "transfer/utf8.hpp"

namespace pelgo::transfer::utf8 {
namespace {

// Decodes one code point at `i`; returns its length, or 0 for an invalid sequence.
std::size_t next(std::string_view s, std::size_t i, char32_t& out) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t cp = 0, min = 0;
  // min is the smallest value that needs this many bytes; the range check below uses it to refuse
  // overlong forms. C0 80 decodes to 0, under 0x80, so it is invalid.
  if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
  else return 0;
  // Checked before the continuation bytes are read, so byte(i + k) stays inside s.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

}  // namespace

std::optional<std::u32string> decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    std::size_t n = next(bytes, i, cp);
    if (n == 0) return std::nullopt;
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Expects valid code points, as decode yields; surrogates and the upper limit are not checked
// here.
std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

bool is_valid(std::string_view bytes) { return decode(bytes).has_value(); }

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    std::size_t n = next(bytes, i, cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a cut-off E2 82 gives two replacements, one for each byte.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim(std::string_view text) {
  auto decoded = decode(text);
  if (!decoded) return std::string(text);
  // The view points into decoded, which must live until encode returns.
  std::u32string_view v = *decoded;
  while (!v.empty() && is_white_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_white_space(v.back())) v.remove_suffix(1);
  return encode(v);
}

}  // namespace pelgo::transfer::utf8
