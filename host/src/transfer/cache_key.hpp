#pragma once
// Names of cached files: a stable hash of the cache key, the same on every run and machine.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelgo::transfer {

// SipHash-1-3 with both keys zero.
std::uint64_t siphash13(std::string_view bytes);

// The key's UTF-8 bytes followed by 0xFF, hashed, as 16 lower-case hex digits.
std::string cache_key_hash(std::string_view key);

}  // namespace pelgo::transfer
