// Values a client fully controls that must end in a 4xx, never a 500 or an overflow:
// correctly signed tokens with mistyped claims, and out-of-range address lifetimes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/crypto.hpp"
#include "core/secrets.hpp"
#include "objects/presigned.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Builds requests whose form is right but whose values have the wrong type or range, and expects a
// precise client error for them. For tokens, the fixture takes the claims of a real session,
// changes one part and signs the result again with the key from the service's data folder. For
// lifetimes, the same values go through two routes that must agree. A valid case stands beside the
// bad ones in both tests, so a refusal can be traced to the altered value.
class HostileValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { ada = svc.account("Ada", "ada@example.com"); }

  // A token signed with the service's own key, so only its content can make it fail.
  std::string signed_token(const Json& header, const Json& payload) {
    // Read from the running service's own folder; the service must exist by then, which holds
    // because svc is built before any test body runs.
    const std::string key = Secrets::load_or_create(svc.data_dir()).token_key;
    const std::string input = crypto::base64url(header.dump()) + "." + crypto::base64url(payload.dump());
    return input + "." + crypto::base64url(crypto::hmac_sha256(key, input));
  }
  Json claims_of(const std::string& token) {
    // The claims are the text between the two dots: in "aa.bbbb.cc" a is 2 and b is 7, so four
    // characters are taken from position 3.
    auto a = token.find('.'), b = token.find('.', a + 1);
    return Json::parse(crypto::base64url_decode(token.substr(a + 1, b - a - 1)));
  }

  TestService svc;
  Session ada;
};

TEST_F(HostileValuesTest, SignedTokensWithMistypedClaimsAreRefusedAs401) {
  const Json good_header{{"alg", "HS256"}, {"typ", "JWT"}};
  const Json good = claims_of(ada.token);
  // The unaltered claims re-signed here pass: the refusals below come from the types alone.
  ASSERT_EQ(svc.get("/me", signed_token(good_header, good)).status, 200);

  // Takes the object by value, so good and good_header stay unaltered for the next case.
  auto with = [](Json object, const char* key, const Json& value) {
    object[key] = value;
    return object;
  };
  struct Case {
    const char* what;
    Json header, payload;
  } cases[] = {
      {"alg number", with(good_header, "alg", 256), good},
      {"alg null", with(good_header, "alg", nullptr), good},
      {"alg list", with(good_header, "alg", Json::array({"HS256"})), good},
      {"header a string", "HS256", good},
      {"email number", good_header, with(good, "email", 5)},
      {"email null", good_header, with(good, "email", nullptr)},
      {"name object", good_header, with(good, "name", Json::object())},
      {"sub number", good_header, with(good, "sub", 1)},
      {"exp text", good_header, with(good, "exp", "never")},
      {"payload a list", good_header, Json::array({good})},
  };
  for (const auto& c : cases) {
    auto r = svc.get("/me", signed_token(c.header, c.payload));
    EXPECT_EQ(r.status, 401) << c.what << ": " << r.body;
    // The same message for all cases shows that the bad type is handled as an invalid token and
    // does not surface as a JSON library error.
    EXPECT_EQ(r.json().value("error", ""), "Invalid access token") << c.what;
  }
}

TEST_F(HostileValuesTest, AddressLifetimesOutsideOneSecondToAWeekAreA400) {
  const std::string upload_id =
      svc.json_request("POST", "/multipart/initiate", {{"key", "studios/a/big.jpg"}}, ada.token)
          .json()["upload_id"];
  // The lifetime is passed as Json so that one table can hold integers, a fraction and a string.
  auto part_url = [&](const Json& expires) {
    return svc.json_request("POST", "/multipart/" + upload_id + "/part-url",
                            {{"partNumber", 1}, {"expiresIn", expires}}, ada.token);
  };
  auto presign = [&](const Json& expires) {
    return svc.json_request("POST", "/__test/presign",
                            {{"method", "GET"}, {"key", "a/b.jpg"}, {"expiresIn", expires}});
  };
  // The two limits themselves and the values just beyond them fix the range at both ends. The
  // largest unsigned value does not fit a signed 64-bit integer: converted without a check it
  // would become -1, and adding the largest signed value to a clock time would overflow.
  struct Case {
    Json expires;
    int status;
  } cases[] = {
      {1, 200},
      {kMaxPresignSeconds, 200},
      {0, 400},
      {-60, 400},
      {kMaxPresignSeconds + 1, 400},
      {std::numeric_limits<std::int64_t>::max(), 400},
      {std::numeric_limits<std::int64_t>::min(), 400},
      {std::numeric_limits<std::uint64_t>::max(), 400},
      {1.5, 400},
      {"3600", 400},
  };
  for (const auto& c : cases) {
    for (const Reply& r : {part_url(c.expires), presign(c.expires)}) {
      EXPECT_EQ(r.status, c.status) << c.expires << ": " << r.body;
      // The message must name the field, so a 400 raised for some other reason does not pass.
      if (c.status == 400) {
        EXPECT_NE(r.json().value("error", "").find("'expiresIn'"), std::string::npos) << r.body;
      }
    }
  }
}

}  // namespace
}  // namespace pelgo::service::testing
