/*
 * One scanner, sequence_at, judges the bytes at a position, and is_valid, lossy and decode walk a
 * string with it, advancing by the length it returns. They differ in what a malformed sequence
 * does: is_valid answers false, decode gives up with nullopt, and lossy writes one U+FFFD and
 * skips the rejected bytes. trim works on code points, so it decodes, cuts both ends and encodes
 * again.
 */
#include "base/utf8.hpp"

#include <cstddef>

namespace pelgo::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0; `consumed` is how many bytes form the
// maximal invalid subpart when it is not well formed (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& consumed) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and pass for
  // ASCII.
  auto b = static_cast<unsigned char>(s[i]);
  consumed = 1;
  if (b < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the final branch
  // together with stray continuation bytes.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // consumed grows only after a byte has passed. F0 9F 93 at the end of the input leaves it at 3,
  // so lossy writes one replacement; ED A0 80 fails at its second byte and leaves it at 1, so A0
  // and 80 are then rejected one by one, giving three.
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    auto c = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    consumed = k + 1;
  }
  return len;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequence_at(bytes, i, consumed);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy(std::string_view bytes) {
  if (is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequence_at(bytes, i, consumed);
    if (len == 0) {
      out += kReplacement;
      i += consumed;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::optional<std::u32string> decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequence_at(bytes, i, consumed);
    if (len == 0) return std::nullopt;
    auto b0 = static_cast<unsigned char>(bytes[i]);
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Expects Unicode scalar values; a surrogate would come out as three bytes that is_valid rejects.
// U+00E9 takes the two-byte branch and gives C3 A9.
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

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string trim(std::string_view text) {
  auto decoded = decode(text);
  if (!decoded) return std::string(text);
  // A view into decoded, which must stay alive until encode has run.
  std::u32string_view v = *decoded;
  while (!v.empty() && is_white_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_white_space(v.back())) v.remove_suffix(1);
  return encode(v);
}

}  // namespace pelgo::utf8
