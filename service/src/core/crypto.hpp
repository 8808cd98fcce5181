#pragma once
// Small wrappers over libsodium and OpenSSL primitives used for tokens, signatures and ETags.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelgo::service::crypto {

// Raw 32-byte HMAC-SHA-256.
std::string hmac_sha256(std::string_view key, std::string_view message);
std::string sha256(std::string_view data);
std::string random_bytes(std::size_t n);
// URL-safe Base64 without padding.
std::string base64url(std::string_view bytes);
// Throws std::invalid_argument on malformed input.
std::string base64url_decode(std::string_view text);
std::string hex(std::string_view bytes);
// Comparison that takes the same time wherever the inputs differ.
bool equal_constant_time(std::string_view a, std::string_view b);
// An unguessable token for links, codes and refresh tokens.
std::string random_token();
// Authenticated encryption (XSalsa20-Poly1305, random nonce) under a key derived from `key`.
std::string seal(std::string_view key, std::string_view plaintext);
// The plaintext, or nothing when `sealed` was not made with this key or was altered.
std::optional<std::string> open_sealed(std::string_view key, std::string_view sealed);

// Incremental MD5 for ETags of streamed bodies.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;
  void update(const char* data, std::size_t n);
  std::string hex_digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgo::service::crypto
