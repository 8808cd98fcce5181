/*
 * Turns a cache key into a fixed-length name by hashing the key plus one closing byte and printing
 * the 64-bit result. Input is taken as 8-byte words put together by shifts, lowest byte first, so
 * the result does not depend on the machine's byte order.
 */
#include "transfer/cache_key.hpp"

#include <bit>
#include <cstdio>

namespace pelgo::transfer {
namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t siphash13(std::string_view bytes) {
  SipState s;  // zero keys leave the initial constants as they are
  const std::size_t full = bytes.size() / 8 * 8;
  auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
  for (std::size_t i = 0; i < full; i += 8) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 8; ++k) m |= byte(i + k) << (8 * k);
    s.absorb(m);
  }
  // The closing word holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
  // below. For 11 bytes, full is 8, three bytes are left and the top byte is 0x0B.
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
  for (std::size_t k = 0; full + k < bytes.size(); ++k) last |= byte(full + k) << (8 * k);
  s.absorb(last);
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::string cache_key_hash(std::string_view key) {
  std::string input(key);
  input.push_back('\xFF');
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash13(input)));
  return hex;
}

}  // namespace pelgo::transfer
