/*
 * Checks minisign::verify_file against signatures from the KeyPair fixture and from the minisign
 * tool. Each test starts with an intact package on disk, then varies the signature, the key or the
 * file and compares the reason for refusal, so it also pins down which check fails first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "minisign_fixture.hpp"
#include "shell/minisign.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::shell {
namespace {

using testing::TempDir;
using testing_minisign::b64;
using testing_minisign::KeyPair;

struct MinisignTest : ::testing::Test {
  TempDir dir;
  KeyPair key;
  // Built from `dir`, which therefore has to be declared first.
  std::filesystem::path package = dir / "pelgo-0.5.4";
  std::string bytes = std::string(300000, 'x') + "payload";
  void SetUp() override { testing::write_file(package, bytes); }
  // Gives the refusal's text, or "accepted" when nothing was thrown. Other exception types are not
  // caught and fail the test.
  std::string refusal(const std::string& signature, const std::string& public_key) {
    try {
      minisign::verify_file(package, signature, public_key);
    } catch (const minisign::VerifyError& e) {
      return e.what();
    }
    return "accepted";
  }
};

TEST_F(MinisignTest, AGoodSignatureIsAcceptedPlainOrBase64PrehashedOrLegacy) {
  EXPECT_EQ(refusal(key.sign(bytes), key.public_key_setting()), "accepted");
  EXPECT_EQ(refusal(b64(key.sign(bytes)), key.public_key_setting()), "accepted");
  EXPECT_EQ(refusal(key.sign(bytes, false), key.public_key_setting()), "accepted");
}

// The key may come as the whole file, its Base64, or the bare "RW…" line alone.
TEST_F(MinisignTest, EveryFormOfThePublicKeyIsAccepted) {
  for (const std::string& form : {key.public_key_file(), key.public_key_setting(), key.key_line(),
                                  key.key_line() + "\n", "  " + key.key_line() + "\r\n"})
    EXPECT_EQ(refusal(key.sign(bytes), form), "accepted") << form;
}

TEST_F(MinisignTest, EmptyKeyOrSignatureIsRefusedBeforeAnyDecoding) {
  EXPECT_EQ(refusal(key.sign(bytes), ""), "the update key is empty");
  EXPECT_EQ(refusal("", key.public_key_setting()), "the signature is empty");
  // With both empty the key is reported, so it is checked first.
  EXPECT_EQ(refusal("", ""), "the update key is empty");
}

TEST_F(MinisignTest, TamperedPackageWrongKeyAndMalformedSignaturesAreRefused) {
  std::string good = key.sign(bytes);
  KeyPair other;
  KeyPair same_id_other_key;
  // Gets past the comparison of ids, so that the signature check itself has to refuse the key.
  // `other` differs in its id too and is stopped earlier.
  same_id_other_key.id = key.id;
  std::string flipped = good;
  // Character 20 of the Base64 line falls in byte 15 of the decoded data, past the 2 bytes of
  // algorithm and 8 of key id.
  flipped[flipped.find('\n') + 20] ^= 1;  // a bit of the signature line
  std::string comment_changed = good;
  // The file's own signature still holds after this; only the second one, over the comment, can
  // notice.
  comment_changed.replace(comment_changed.find("file:pelgo"), 10, "file:other");

  EXPECT_EQ(refusal(good, other.public_key_setting()), "the signature was made with a different key");
  EXPECT_EQ(refusal(good, same_id_other_key.public_key_setting()), "the signature does not match the file");
  EXPECT_EQ(refusal(comment_changed, key.public_key_setting()),
            "the signature's trusted comment does not match");
  // Only "not accepted" is certain: depending on the character, the flip gives another Base64
  // digit or something that is not Base64 at all, and the reasons differ.
  EXPECT_NE(refusal(flipped, key.public_key_setting()), "accepted");
  // No Base64 line at all, a file cut in half, and four lines whose Base64 decodes to just 3
  // bytes.
  for (const std::string& malformed : {std::string("garbage"), good.substr(0, good.size() / 2),
                                       std::string("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n")})
    EXPECT_EQ(refusal(malformed, key.public_key_setting()), "the signature is malformed");
  EXPECT_EQ(refusal(good, "bm90IGEga2V5"), "the update key is not a minisign public key");

  testing::write_file(package, bytes + "!");
  EXPECT_EQ(refusal(good, key.public_key_setting()), "the signature does not match the file");
}

// The signing tool itself must produce what the program accepts.
TEST_F(MinisignTest, SignaturesOfTheMinisignToolVerify) {
  // `-W` creates the key without a password, so the tool does not stop to ask for one. The
  // signature lands beside the package, under its name plus `.minisig`.
  std::string cmd =
      "cd '" + dir.path().string() +
      "' && minisign -G -W -p k.pub -s k.key -f >/dev/null 2>&1 && minisign -S -s k.key -m pelgo-0.5.4 "
      "-t 'pelgo 0.5.4' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "minisign must be installed (scripts/setup installs it)";
  std::string pub = testing::read_file(dir / "k.pub");
  std::string sig = testing::read_file(dir / "pelgo-0.5.4.minisig");
  // Each of the two calls gives one input as the tool's plain text and the other as Base64, then
  // swaps them.
  EXPECT_EQ(refusal(sig, b64(pub)), "accepted");
  EXPECT_EQ(refusal(b64(sig), pub), "accepted");
  testing::write_file(package, "tampered");
  EXPECT_EQ(refusal(sig, b64(pub)), "the signature does not match the file");
}

}  // namespace
}  // namespace pelgo::shell
