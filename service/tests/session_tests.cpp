// Sign-in pages, code exchange, token refresh and expiry, the profile, onboarding and
// team invitations, over real HTTP.
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Builds a form-urlencoded body. Only the values are percent-encoded, so field names must be plain
// text. The map puts the fields in key order: name A and email b give email=b&name=A.
std::string form_body(const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& [k, v] : values) out += (out.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
  return out;
}

std::string b64url_decode(const std::string& s) {
  // Four base64 characters decode to at most three bytes, so a buffer as long as the input is big
  // enough; the resize below cuts it to the length reported in len.
  std::string out(s.size(), '\0');
  std::size_t len = 0;
  // No characters are ignored and no end pointer is passed, so trailing junk, padding included,
  // makes the call fail and the helper return an empty string.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), s.data(), s.size(), nullptr, &len,
                        nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return {};
  out.resize(len);
  return out;
}

std::string b64url(const std::string& s) {
  // The encoded length counts a closing NUL, which the encoder writes into the string. Returning
  // through c_str() stops at that NUL, so it does not end up inside a token glued together from
  // parts.
  std::string out(sodium_base64_encoded_len(s.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out.c_str();
}

// Reads the claims between the first and second dot without checking the signature, which is
// enough to inspect a token or rebuild it. Bad JSON gives a discarded value rather than an
// exception.
Json jwt_payload(const std::string& token) {
  auto a = token.find('.'), b = token.find('.', a + 1);
  return Json::parse(b64url_decode(token.substr(a + 1, b - a - 1)), nullptr, false);
}

// Drives the browser half of sign-in and returns the link the final page opens.
std::string browser_sign_in(TestService& svc, const std::string& provider, const std::string& name,
                            const std::string& email) {
  auto start = svc.get("/auth/" + provider + "/start?redirect_scheme=pelgo");
  EXPECT_EQ(start.status, 200);
  EXPECT_NE(start.body.find("action=\"/auth/" + provider + "/complete\""), std::string::npos);
  auto done = svc.request("POST", "/auth/" + provider + "/complete",
                          form_body({{"name", name}, {"email", email}, {"redirect_scheme", "pelgo"}}), {},
                          "application/x-www-form-urlencoded");
  EXPECT_EQ(done.status, 200) << done.body;
  std::smatch m;
  // Group 1 is the address without the href quotes. A page with no app link gives an empty string,
  // which code_of passes on as an empty code.
  if (!std::regex_search(done.body, m, std::regex("href=\"(pelgo://[^\"]+)\""))) return {};
  return m[1];
}

std::string code_of(const std::string& link) {
  auto at = link.find("code=");
  return at == std::string::npos ? std::string() : link.substr(at + 5);
}

TEST(SessionTest, BrowserSignInEndsInLinkWhoseCodeExchangesOnceForAWorkingSession) {
  TestService svc;
  // Both providers run against one service with the same email, so the second pass signs in with
  // an address already seen and must still find onboarding open and no invites.
  for (std::string provider : {"google", "apple"}) {
    SCOPED_TRACE(provider);
    std::string link = browser_sign_in(svc, provider, "Ada Eze", "ada@example.com");
    ASSERT_EQ(link.rfind("pelgo://auth?code=", 0), 0u) << link;
    std::string code = code_of(link);

    auto exchanged = svc.json_request("POST", "/auth/exchange", {{"code", code}});
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    Json pair = exchanged.json();
    ASSERT_TRUE(pair["token"].is_string() && pair["refresh_token"].is_string());
    Json claims = jwt_payload(pair["token"]);
    EXPECT_EQ(claims["name"], "Ada Eze");
    EXPECT_EQ(claims["email"], "ada@example.com");
    EXPECT_TRUE(claims.contains("studio"));
    EXPECT_TRUE(claims["exp"].is_number_integer());

    auto me = svc.get("/me", pair["token"]);
    ASSERT_EQ(me.status, 200) << me.body;
    Json profile = me.json();
    EXPECT_EQ(profile["email"], "ada@example.com");
    EXPECT_EQ(profile["onboardingCompleted"], false);
    EXPECT_EQ(profile["pending_invite_count"], 0);
    EXPECT_EQ(profile["_id"].get<std::string>().size(), 24u);

    // The exchange above spent the code; sending it again must give an error instead of a second
    // session.
    auto again = svc.json_request("POST", "/auth/exchange", {{"code", code}});
    EXPECT_EQ(again.status, 400);
    EXPECT_TRUE(again.json().contains("error"));
  }
}

TEST(SessionTest, SignInCodeExpires) {
  TestService svc;
  std::string code = code_of(browser_sign_in(svc, "google", "Ada", "ada@example.com"));
  // Moves the service's clock 301 seconds ahead instead of waiting. The code has not been
  // exchanged yet, so the 400 comes from its age and not from reuse.
  svc.advance_clock_ms(301'000);
  EXPECT_EQ(svc.json_request("POST", "/auth/exchange", {{"code", code}}).status, 400);
}

TEST(SessionTest, SignInPagesRefuseForeignSchemesAndBadAccounts) {
  TestService svc;
  // The empty query leaves redirect_scheme out altogether, which must be refused like a wrong one.
  for (std::string query : {"", "?redirect_scheme=https", "?redirect_scheme=javascript"})
    EXPECT_EQ(svc.get("/auth/google/start" + query).status, 400) << query;

  // Each row spoils one field and keeps the other two valid, so a 400 points at that field: a
  // malformed email, an empty name, then a foreign scheme.
  struct Case {
    std::map<std::string, std::string> form;
    int status;
  } cases[] = {
      {{{"name", "Ada"}, {"email", "not-an-address"}, {"redirect_scheme", "pelgo"}}, 400},
      {{{"name", ""}, {"email", "ada@example.com"}, {"redirect_scheme", "pelgo"}}, 400},
      {{{"name", "Ada"}, {"email", "ada@example.com"}, {"redirect_scheme", "evil"}}, 400},
  };
  for (const auto& c : cases) {
    auto r = svc.request("POST", "/auth/google/complete", form_body(c.form), {}, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.body.find("pelgo://"), std::string::npos);
  }
  // Submitted values are shown back escaped, never as markup.
  auto r = svc.request("POST", "/auth/google/complete",
                       form_body({{"name", "<script>x</script>"}, {"email", "bad"}, {"redirect_scheme", "pelgo"}}), {},
                       "application/x-www-form-urlencoded");
  // Both checks are needed: the first alone would also pass if the page left the name out.
  EXPECT_EQ(r.body.find("<script>x"), std::string::npos);
  EXPECT_NE(r.body.find("&lt;script&gt;"), std::string::npos);
}

TEST(SessionTest, RefreshRotatesAndASpentTokenEndsTheWholeChain) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  auto first = svc.json_request("POST", "/auth/refresh", {{"refresh_token", s.refresh_token}});
  ASSERT_EQ(first.status, 200) << first.body;
  Json pair = first.json();
  EXPECT_NE(pair["refresh_token"], s.refresh_token);
  EXPECT_EQ(svc.get("/me", pair["token"]).status, 200);

  // The reuse has to come before the new token is tried, because the 401 on the new one below is
  // its effect.
  auto reuse = svc.json_request("POST", "/auth/refresh", {{"refresh_token", s.refresh_token}});
  EXPECT_EQ(reuse.status, 401);
  EXPECT_TRUE(reuse.json().contains("error"));
  // The reuse shows the chain leaked, so its newest token is refused too.
  EXPECT_EQ(svc.json_request("POST", "/auth/refresh", {{"refresh_token", pair["refresh_token"]}}).status, 401);
  EXPECT_EQ(svc.json_request("POST", "/auth/refresh", {{"refresh_token", "never-issued"}}).status, 401);
}

TEST(SessionTest, ExpiredAccessTokenIsRefusedWhileRefreshStillWorks) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  ASSERT_EQ(svc.get("/me", s.token).status, 200);
  // 901 seconds pass for both tokens alike: the access token, which worked just before, must now
  // be too old while the refresh token is still good.
  svc.advance_clock_ms(901'000);
  auto r = svc.get("/me", s.token);
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.json()["error"], "Access token expired");
  auto refreshed = svc.json_request("POST", "/auth/refresh", {{"refresh_token", s.refresh_token}});
  ASSERT_EQ(refreshed.status, 200);
  EXPECT_EQ(svc.get("/me", refreshed.json()["token"]).status, 200);
}

TEST(SessionTest, MissingForgedAndForeignTokensAreRefused) {
  TestService svc, other;
  Session s = svc.account("Ada", "ada@example.com");
  Session foreign = other.account("Ada", "ada@example.com");
  auto dot1 = s.token.find('.'), dot2 = s.token.find('.', dot1 + 1);
  Json claims = jwt_payload(s.token);
  // Keeps the shape of an id, 24 characters, so the subject is not refused merely for its form.
  claims["sub"] = "ffffffffffffffffffffffff";
  // Only the payload changes. The header and the old signature stay, and substr(dot2) begins with
  // the dot, so the token still has three parts but its signature no longer fits.
  std::string tampered = s.token.substr(0, dot1 + 1) + b64url(claims.dump()) + s.token.substr(dot2);
  // The length dot2 - dot1 takes in the second dot, so the token ends in a dot with an empty
  // signature after it, the form of an unsigned JWT.
  std::string unsigned_token = b64url(R"({"alg":"none","typ":"JWT"})") + "." + s.token.substr(dot1 + 1, dot2 - dot1) ;
  // For the empty string, TestService::request sends no Authorization header at all.
  for (const std::string& token : {std::string(), std::string("garbage"), tampered, unsigned_token, foreign.token}) {
    auto r = svc.get("/me", token);
    EXPECT_EQ(r.status, 401) << token;
    EXPECT_TRUE(r.json().contains("error"));
  }
}

TEST(SessionTest, OnboardingTakesTrimmedMultipartFields) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  auto c = svc.client();
  httplib::Headers auth{{"Authorization", "Bearer " + s.token}};
  // Form parts need the client itself, since TestService::request takes a plain string body. The
  // four values of an item are field name, content, file name and content type.
  auto ok = c.Post("/onboarding/complete", auth,
                   httplib::MultipartFormDataItems{{"studioName", "  Lumen Studio ", "", ""},
                                                   {"studioLocation", "Lagos", "", ""}});
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200) << ok->body;
  Json me = svc.get("/me", s.token).json();
  EXPECT_EQ(me["studioName"], "Lumen Studio");
  EXPECT_EQ(me["onboardingCompleted"], true);

  auto missing = c.Post("/onboarding/complete", auth, httplib::MultipartFormDataItems{{"studioName", "X", "", ""}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 400);
  EXPECT_EQ(Json::parse(missing->body)["error"], "Studio name and location are required");
  // The location is missing here too, yet the answer must be 401: the token is checked before the
  // fields.
  auto anonymous = c.Post("/onboarding/complete", httplib::MultipartFormDataItems{{"studioName", "X", "", ""}});
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
}

TEST(SessionTest, TeamInvitationIsAcceptedOnceAndTellsTheOwner) {
  TestService svc;
  Session owner = svc.account("Ada", "ada@example.com");
  Session bob = svc.account("Bob", "bob@example.com");
  auto made = svc.json_request("POST", "/__test/invites", {{"ownerEmail", "ada@example.com"}, {"email", "bob@example.com"}});
  ASSERT_EQ(made.status, 201);
  std::string link = made.json()["link"];
  ASSERT_EQ(link.rfind("pelgo://invite?token=", 0), 0u);
  std::string token = link.substr(link.find("token=") + 6);
  EXPECT_EQ(svc.get("/me", bob.token).json()["pending_invite_count"], 1);

  // The invitation is Bob's, so the owner's attempt must fail and leave it open for Bob's accept
  // right after.
  EXPECT_EQ(svc.json_request("POST", "/team-members/invites/accept", {{"token", token}}, owner.token).status, 400);
  auto accepted = svc.json_request("POST", "/team-members/invites/accept", {{"token", token}}, bob.token);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(svc.get("/me", bob.token).json()["pending_invite_count"], 0);

  // These run after the accept, so the real token now gives 409. The last row sends no
  // Authorization header, and its empty message_part is found at position 0 of any text, so there
  // only the status counts.
  struct Case {
    Json body;
    std::string token;
    int status;
    std::string message_part;
  } cases[] = {
      {{{"token", token}}, bob.token, 409, "already"},
      {{{"token", "unknown"}}, bob.token, 404, "not found"},
      {{{"token", 5}}, bob.token, 400, "token"},
      {Json::object(), bob.token, 400, "token"},
      {{{"token", token}}, "", 401, ""},
  };
  for (const auto& c : cases) {
    auto r = svc.json_request("POST", "/team-members/invites/accept", c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_NE(r.json().value("error", "").find(c.message_part), std::string::npos) << r.body;
  }
  Json owner_inbox = svc.get("/notifications", owner.token).json();
  // One accept worked and the others were refused, so a size of 1 shows that the refused ones told
  // the owner nothing.
  ASSERT_EQ(owner_inbox["notifications"].size(), 1u);
  EXPECT_EQ(owner_inbox["notifications"][0]["type"], "collab.accepted");
}

}  // namespace
}  // namespace pelgo::service::testing
