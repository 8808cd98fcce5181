/*
 * Checks a file against a minisign signature and public key, both given as text. The texts are
 * first reduced to lines, then to fixed-size binary records whose lengths and algorithm letters
 * are checked before anything is copied out of them. verify_file then compares key ids, verifies
 * the signature over the file or its digest, and last the second signature over the comment. Every
 * rejection is a VerifyError, so a returned string means that both signatures matched.
 */
#include "shell/minisign.hpp"

#include <sodium.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace pelgo::shell::minisign {
namespace {

constexpr std::size_t kKeyIdBytes = 8;

std::optional<std::vector<unsigned char>> base64(const std::string& text) {
  // libsodium wants a real output buffer even for empty input.
  if (text.empty()) return std::nullopt;
  // Four Base64 characters carry three bytes, so the text's own length is always room enough.
  std::vector<unsigned char> out(text.size());
  std::size_t len = 0;
  // With no end pointer given, libsodium fails unless the whole text was consumed, so trailing
  // foreign characters are an error; spaces and line breaks are skipped.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Dropping empty lines and a final CR lets the parsers rely on fixed line positions, whatever the
// line endings. Other trailing spaces stay, since the trusted comment is verified byte for byte.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Accepts a file's text directly, or the Base64 of it (how update feeds carry them). A bare
// key line is itself valid Base64, so decoded text counts as a file only when it has the
// comment line a file starts with.
std::vector<std::string> file_lines(const std::string& text) {
  // A colon is not in the Base64 alphabet, so encoded text cannot take this branch by accident.
  if (text.find("comment:") != std::string::npos) return lines_of(text);
  auto decoded = base64(text);
  if (!decoded) return lines_of(text);
  std::string file(decoded->begin(), decoded->end());
  return lines_of(file.find("comment:") != std::string::npos ? file : text);
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

PublicKey parse_public_key(const std::string& text) {
  auto lines = file_lines(text);
  if (lines.empty()) throw VerifyError("the update key is empty");
  // The last line is the key both in a whole file, after its comment, and in a bare key line.
  auto raw = base64(lines.back());
  // The record is 2 algorithm bytes, an 8-byte key id and the 32-byte key, 42 in all. The exact
  // size check is what keeps the copies below within bounds.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' ||
      (*raw)[1] != 'd')
    throw VerifyError("the update key is not a minisign public key");
  PublicKey pk;
  std::memcpy(pk.id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(pk.key.data(), raw->data() + 2 + kKeyIdBytes, pk.key.size());
  return pk;
}

struct Signature {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_sig{};
};

Signature parse_signature(const std::string& text) {
  auto lines = file_lines(text);
  const std::string kTrusted = "trusted comment: ";
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
    throw VerifyError("the signature is malformed");
  auto sig = base64(lines[1]);
  auto global = base64(lines[3]);
  // Here the record is 2 + 8 + 64 = 74 bytes, and the second signature is a bare 64 bytes with no
  // header.
  if (!sig || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES)
    throw VerifyError("the signature is malformed");
  Signature s;
  // "ED" marks a signature over the file's BLAKE2b digest, "Ed" one over the file's own bytes;
  // verify_file picks its branch by this flag.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'D')
    s.prehashed = true;
  else if (!((*sig)[0] == 'E' && (*sig)[1] == 'd'))
    throw VerifyError("the signature uses an unknown algorithm");
  std::memcpy(s.key_id.data(), sig->data() + 2, kKeyIdBytes);
  std::memcpy(s.sig.data(), sig->data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  s.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(s.global_sig.data(), global->data(), crypto_sign_BYTES);
  return s;
}

// The whole file goes into memory because the plain form verifies its message as one block.
std::vector<unsigned char> read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw VerifyError("cannot read " + file.string());
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::array<unsigned char, crypto_generichash_BYTES_MAX> blake2b_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw VerifyError("cannot read " + file.string());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buf(1 << 20);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually falls short and sets the fail state, yet its bytes still count: a file
    // of 2,500,000 bytes is hashed as two blocks of 1,048,576 and one of 402,848.
    if (in.gcount() > 0)
      crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(buf.data()),
                                static_cast<unsigned long long>(in.gcount()));
  }
  std::array<unsigned char, crypto_generichash_BYTES_MAX> out{};
  crypto_generichash_final(&state, out.data(), out.size());
  return out;
}

}  // namespace

std::string verify_file(const std::filesystem::path& file, const std::string& signature,
                        const std::string& public_key) {
  if (public_key.empty()) throw VerifyError("the update key is empty");
  if (signature.empty()) throw VerifyError("the signature is empty");
  // A negative result is the only failure; 1 means the library was already initialised, so
  // repeated calls are fine.
  if (sodium_init() < 0) throw VerifyError("the crypto library could not start");
  PublicKey pk = parse_public_key(public_key);
  Signature s = parse_signature(signature);
  // A differing id ends here with its own message, before the file is opened.
  if (s.key_id != pk.id) throw VerifyError("the signature was made with a different key");
  int rc;
  if (s.prehashed) {
    auto digest = blake2b_of(file);
    rc = crypto_sign_verify_detached(s.sig.data(), digest.data(), digest.size(), pk.key.data());
  } else {
    auto bytes = read_all(file);
    rc = crypto_sign_verify_detached(s.sig.data(), bytes.data(), bytes.size(), pk.key.data());
  }
  if (rc != 0) throw VerifyError("the signature does not match the file");
  // The trusted comment is signed together with the signature itself.
  std::vector<unsigned char> global(s.sig.begin(), s.sig.end());
  // The signed message is the 64 signature bytes followed directly by the comment without its
  // "trusted comment: " prefix, so a 20-byte comment gives 84 bytes. This order must not change.
  global.insert(global.end(), s.trusted_comment.begin(), s.trusted_comment.end());
  if (crypto_sign_verify_detached(s.global_sig.data(), global.data(), global.size(), pk.key.data()) != 0)
    throw VerifyError("the signature's trusted comment does not match");
  return s.trusted_comment;
}

}  // namespace pelgo::shell::minisign
