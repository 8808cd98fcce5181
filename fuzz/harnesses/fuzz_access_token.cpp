// Access-token verification. Input "raw\n<token>" verifies the token text as it is; any other
// input is "<header JSON>\n<payload JSON>", signed here with the key so that the checks after
// the signature are reached. Every refusal must be an HttpError 401.
#include "core/crypto.hpp"
#include "http/access_tokens.hpp"
#include "input_fields.hpp"

using namespace pelgo::service;

namespace {

const std::string kKey = "fuzzing key";

std::string signed_token(const std::string& header, const std::string& payload) {
  const std::string input = crypto::base64url(header) + "." + crypto::base64url(payload);
  return input + "." + crypto::base64url(crypto::hmac_sha256(kKey, input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Clock clock;
  static const AccessTokens tokens(kKey, clock, 3600);
  const auto [first, rest] = pelgo::fuzz::input_fields<2>(data, size);
  try {
    tokens.verify(first == "raw" ? rest : signed_token(first, rest));
  } catch (const HttpError& e) {
    pelgo::fuzz::require(e.status == 401);
  }
  return 0;
}
