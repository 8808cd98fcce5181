/*
 * Makes fresh minisign keys and signature files in memory, so tests need no stored keys. KeyPair
 * creates the pair on construction, writes its public half in the forms a verifier may be given,
 * and signs byte strings with the secret half.
 */
#pragma once
// Minisign key pairs and signatures made in the test with libsodium, in the tool's file formats.
#include <sodium.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/temp_dir.hpp"

namespace pelgo::shell::testing_minisign {

inline std::string b64(const unsigned char* p, std::size_t n) {
  std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating zero byte, which must not stay in the string.
  out.resize(out.size() - 1);
  return out;
}
inline std::string b64(const std::string& s) {
  return b64(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// The id is random and not derived from the key, so a test can copy one pair's id onto another to
// get matching ids with different keys.
struct KeyPair {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

  KeyPair() {
    // Must come before the other libsodium calls; a negative result means failure, while 1 only
    // means that it was already initialised.
    if (sodium_init() < 0) throw std::runtime_error("sodium");
    crypto_sign_keypair(pk.data(), sk.data());
    randombytes_buf(id.data(), id.size());
  }

  // The public key file's second line ("RW…").
  std::string key_line() const {
    // 2 + 8 + 32 = 42 bytes, which give 56 Base64 characters without padding. The two letters are
    // what makes every line start with "RW".
    std::vector<unsigned char> raw = {'E', 'd'};
    raw.insert(raw.end(), id.begin(), id.end());
    raw.insert(raw.end(), pk.begin(), pk.end());
    return b64(raw.data(), raw.size());
  }
  std::string public_key_file() const {
    return "untrusted comment: minisign public key\n" + key_line() + "\n";
  }
  // The Base64 of the two-line public key file: how the build carries its update key.
  std::string public_key_setting() const { return b64(public_key_file()); }

  // The signature file's text for `bytes`, prehashed (the default) or legacy.
  std::string sign(const std::string& bytes, bool prehashed = true,
                   const std::string& trusted = "timestamp:1765800000\tfile:pelgo") const {
    std::vector<unsigned char> message(bytes.begin(), bytes.end());
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, 0);
      // Hashes `bytes`, not `message`, which the line above has just overwritten with zeros to
      // hold the 64-byte digest.
      crypto_generichash(message.data(), message.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), nullptr, 0);
    }
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
    // The second letter tells the verifier which form was signed: `D` for the digest, `d` for the
    // file's own bytes.
    std::vector<unsigned char> line = {
        'E', prehashed ? static_cast<unsigned char>('D') : static_cast<unsigned char>('d')};
    line.insert(line.end(), id.begin(), id.end());
    line.insert(line.end(), sig.begin(), sig.end());
    // The second signature covers the 64 signature bytes followed by the comment's text, without
    // its "trusted comment: " prefix or line end. It binds the comment to this very signature.
    std::vector<unsigned char> global_msg(sig.begin(), sig.end());
    global_msg.insert(global_msg.end(), trusted.begin(), trusted.end());
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, global_msg.data(), global_msg.size(), sk.data());
    return "untrusted comment: signature from minisign secret key\n" + b64(line.data(), line.size()) +
           "\ntrusted comment: " + trusted + "\n" + b64(global.data(), global.size()) + "\n";
  }
};

}  // namespace pelgo::shell::testing_minisign
