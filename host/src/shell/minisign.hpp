#pragma once
// Verification of minisign signatures (Ed25519, plain or BLAKE2b-prehashed) with libsodium.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelgo::shell::minisign {

class VerifyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `public_key` is either the key line ("RW…") or the Base64 text of the whole two-line
// public key file; `signature` is the signature file's text or its Base64 text.
// Returns the trusted comment only when the file carries a valid signature by that key,
// including the signature over that comment; throws VerifyError saying what failed otherwise.
std::string verify_file(const std::filesystem::path& file, const std::string& signature,
                        const std::string& public_key);

}  // namespace pelgo::shell::minisign
