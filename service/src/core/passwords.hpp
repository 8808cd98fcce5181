#pragma once
// Account passwords as Argon2id hashes (libsodium's self-describing `crypto_pwhash_str`
// format, which carries its own salt and cost). Hashing takes tens of megabytes, so only
// one runs at a time: a burst of sign-in attempts queues instead of exhausting memory.
#include <string>
#include <string_view>

namespace pelgo::service::passwords {

inline constexpr std::size_t kMinLength = 8;
inline constexpr std::size_t kMaxLength = 1024;

std::string hash(std::string_view password);
bool verify(const std::string& stored_hash, std::string_view password);

}  // namespace pelgo::service::passwords
