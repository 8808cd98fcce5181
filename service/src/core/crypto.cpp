/*
 * Wraps hashing, message authentication, encryption, encoding and random data so that callers pass
 * and receive std::string, with binary results held as raw bytes. The functions that use libsodium
 * first go through ensure_sodium, so callers need no start-up step. seal and open_sealed are a
 * pair: both hash the caller's key with sha256 and agree on one byte layout. Md5 stands apart: it
 * holds an OpenSSL context across update calls and ends with one hex_digest.
 */
#include "core/crypto.hpp"

#include <openssl/evp.h>
#include <sodium.h>

#include <stdexcept>

namespace pelgo::service::crypto {
namespace {
struct SodiumInit {
  SodiumInit() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  }
};
// The static is built on the first call, and C++ makes competing threads wait for it. If the
// constructor throws, the static stays unbuilt and the next call tries again.
void ensure_sodium() { static SodiumInit once; }
}  // namespace

std::string hmac_sha256(std::string_view key, std::string_view message) {
  ensure_sodium();
  crypto_auth_hmacsha256_state st;
  // The init, update and final form takes a key of any length; libsodium's one-shot call expects a
  // fixed key size.
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  std::string out(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string sha256(std::string_view data) {
  ensure_sodium();
  std::string out(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string random_bytes(std::size_t n) {
  ensure_sodium();
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

std::string base64url(std::string_view bytes) {
  ensure_sodium();
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The length includes a terminating NUL: 32 bytes give 43 characters, so 44 are reserved and the
  // resize below cuts the string back to 43.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.resize(out.find('\0'));
  return out;
}

std::string base64url_decode(std::string_view text) {
  ensure_sodium();
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder may stop at the first foreign character without an error, so
  // the end must also be compared with the end of the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    throw std::invalid_argument("malformed base64url");
  out.resize(len);
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  ensure_sodium();
  // sodium_memcmp reads the same number of bytes from both sides, so the sizes must match before
  // it runs.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_token() { return base64url(random_bytes(32)); }

std::string seal(std::string_view key, std::string_view plaintext) {
  ensure_sodium();
  const std::string k = sha256(key);  // any key length in, exactly crypto_secretbox_KEYBYTES out
  // The result is nonce, then MAC, then ciphertext: 24 + 16 + 5 = 45 bytes for a 5-byte plaintext.
  // The pointer below is taken after the resize, which may move the buffer.
  std::string out = random_bytes(crypto_secretbox_NONCEBYTES);
  out.resize(out.size() + crypto_secretbox_MACBYTES + plaintext.size());
  auto* u = reinterpret_cast<unsigned char*>(out.data());
  crypto_secretbox_easy(u + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size(), u,
                        reinterpret_cast<const unsigned char*>(k.data()));
  return out;
}

std::optional<std::string> open_sealed(std::string_view key, std::string_view sealed) {
  ensure_sodium();
  // Without this check the subtraction below would wrap around for short input. Exactly 40 bytes
  // is valid and holds an empty plaintext.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const std::string k = sha256(key);
  const auto* u = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string out(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                 u + crypto_secretbox_NONCEBYTES, sealed.size() - crypto_secretbox_NONCEBYTES,
                                 u, reinterpret_cast<const unsigned char*>(k.data())) != 0)
    return std::nullopt;
  return out;
}

struct Md5::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 is unavailable");
}
Md5::~Md5() = default;

void Md5::update(const char* data, std::size_t n) { EVP_DigestUpdate(state_->ctx, data, n); }

std::string Md5::hex_digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // This finishes the context, so neither update nor hex_digest may follow on the same object.
  EVP_DigestFinal_ex(state_->ctx, digest, &len);
  return hex(std::string_view(reinterpret_cast<const char*>(digest), len));
}

}  // namespace pelgo::service::crypto
