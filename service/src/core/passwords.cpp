/*
 * Hashes and verifies account passwords with libsodium, both under one process-wide mutex, so a
 * verification also waits for a running hash.
 */
#include "core/passwords.hpp"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace pelgo::service::passwords {
namespace {
std::mutex one_at_a_time;
}

std::string hash(std::string_view password) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  std::lock_guard lock(one_at_a_time);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  // libsodium ends the hash with a NUL, so the conversion to a string stops there and drops the
  // rest of the buffer.
  return out;
}

bool verify(const std::string& stored_hash, std::string_view password) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  std::lock_guard lock(one_at_a_time);
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace pelgo::service::passwords
