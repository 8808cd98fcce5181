#include "files/utf8.hpp"

#include <cstddef>

namespace pelgo::files {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0; `consumed` is how many bytes form the
// maximal invalid subpart when it is not well formed (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& consumed) {
  auto b = static_cast<unsigned char>(s[i]);
  consumed = 1;
  if (b < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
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
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    auto c = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    consumed = k + 1;
  }
  return len;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  std::size_t consumed = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequence_at(bytes, i, consumed);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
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

}  // namespace pelgo::files
