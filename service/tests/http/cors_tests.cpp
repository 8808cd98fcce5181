// Cross-origin access: the desktop interface's origin is let in, every other origin is not.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Sends requests with different Origin headers and checks which answers carry the header that lets
// a browser hand them to the page. Preflights are built by one helper, which names a method and
// two headers as a browser would; ordinary requests go through a client directly. An origin that
// is not admitted is recognised by the missing allow header, not by a status.
httplib::Result preflight(TestService& svc, const std::string& origin, const std::string& path) {
  auto client = svc.client();
  return client.Options(path, {{"Origin", origin},
                               {"Access-Control-Request-Method", "GET"},
                               {"Access-Control-Request-Headers", "authorization, x-app-version"}});
}

TEST(CorsTest, ThePreflightAdmitsOnlyTheInterfaceOrigin) {
  TestService svc;
  auto ok = preflight(svc, "app://localhost", "/notifications/stream");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 204);
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "app://localhost");
  EXPECT_NE(ok->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  EXPECT_NE(ok->get_header_value("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);

  // Browsers send "null" for opaque origins such as sandboxed frames. The last value begins with
  // the admitted origin, so a comparison by prefix would wrongly let it in.
  for (std::string other : {"https://evil.test", "null", "app://localhost.evil.test"}) {
    auto refused = preflight(svc, other, "/me");
    ASSERT_TRUE(refused) << other;
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin")) << other;
  }
}

TEST(CorsTest, AnswersCarryTheOriginSoTheInterfaceCanReadErrorsToo) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  auto client = svc.client();
  auto me = client.Get("/me", {{"Origin", "app://localhost"}, {"Authorization", "Bearer " + ada.token}});
  ASSERT_TRUE(me);
  EXPECT_EQ(me->status, 200);
  EXPECT_EQ(me->get_header_value("Access-Control-Allow-Origin"), "app://localhost");
  // Browsers reject an answer that repeats this header, so it must be set in one place only.
  EXPECT_EQ(me->get_header_value_count("Access-Control-Allow-Origin"), 1u);

  // Without the header on a 401, the page would see a failed fetch instead of the status.
  auto unauthorized = client.Get("/me", {{"Origin", "app://localhost"}});
  ASSERT_TRUE(unauthorized);
  EXPECT_EQ(unauthorized->status, 401);
  EXPECT_EQ(unauthorized->get_header_value("Access-Control-Allow-Origin"), "app://localhost");

  auto elsewhere =
      client.Get("/me", {{"Origin", "https://evil.test"}, {"Authorization", "Bearer " + ada.token}});
  ASSERT_TRUE(elsewhere);
  EXPECT_FALSE(elsewhere->has_header("Access-Control-Allow-Origin"));
  // A plain request without a preflight header is routed as usual.
  auto plain = client.Options("/me", {{"Origin", "app://localhost"}});
  ASSERT_TRUE(plain);
  // 204 is the preflight's answer; this OPTIONS lacks Access-Control-Request-Method and so must
  // not get it.
  EXPECT_NE(plain->status, 204);
}

}  // namespace
}  // namespace pelgo::service::testing
