// Sign-in pages, code exchange, token refresh and expiry, the profile, onboarding and
// team invitations, over real HTTP.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Signs people in over HTTP as a browser would and follows the resulting tokens through use,
// refresh, expiry and refusal. The helpers form a chain: the start page yields hidden fields,
// these are posted with the typed ones, the final page yields a link, the link holds a code, and
// the code is exchanged for a token pair. Tests of the embedded service pass a launch key along
// that chain, while the standalone one relies on a password. Tests that need just a session skip
// the pages and ask the test service for an account. Expiry is tested by moving the service's
// clock, not by waiting.
std::string form_body(const std::map<std::string, std::string>& values) {
  std::string out;
  // Values are percent-encoded but keys are not, so keys must be plain names such as those used in
  // these tests.
  for (const auto& [k, v] : values)
    out += (out.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
  return out;
}

// Decoded data is never longer than its base64 text, so a buffer of the input's size is enough; it
// is then cut to the length sodium reports. Malformed input gives an empty string.
std::string b64url_decode(const std::string& s) {
  std::string out(s.size(), '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), s.data(), s.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return {};
  out.resize(len);
  return out;
}

// The length from sodium includes a terminating zero, so the buffer is one character longer than
// the text.
std::string b64url(const std::string& s) {
  std::string out(sodium_base64_encoded_len(s.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // Building the result from c_str() drops that zero, which would otherwise end up inside the
  // token.
  return out.c_str();
}

// Takes the part between the two dots: for "h.p.s" the dots are at 1 and 3, so substr(2, 1) gives
// "p". The signature is not checked, and text that is not JSON gives a discarded value instead of
// an exception.
Json jwt_payload(const std::string& token) {
  auto a = token.find('.'), b = token.find('.', a + 1);
  return Json::parse(b64url_decode(token.substr(a + 1, b - a - 1)), nullptr, false);
}

constexpr const char* kLaunchKey = "key-of-this-launch";

// A service as the program runs it for itself: sign-in needs the program's launch key.
std::unique_ptr<TestService> embedded_service() {
  return std::make_unique<TestService>(std::nullopt, false, [](Options& o) { o.launch_key = kLaunchKey; });
}

// Collects name and value pairs from a page. The pattern expects this exact attribute order and
// names of lower-case letters and underscores, so a change in the page's markup would make fields
// vanish here. Entities in values are not decoded.
std::map<std::string, std::string> hidden_fields(const std::string& html) {
  std::map<std::string, std::string> out;
  std::regex field(R"re(<input type="hidden" name="([a-z_]+)" value="([^"]*)">)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), field); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// Returns the first pelgo link on the page, or an empty string when there is none. Ampersands are
// escaped inside the attribute and must be restored, or code_of and the state checks would see the
// wrong parameter names.
std::string link_in(const std::string& html) {
  std::smatch m;
  if (!std::regex_search(html, m, std::regex("href=\"(pelgo://[^\"]+)\""))) return {};
  return std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
}

// Posts the second step of sign-in directly. Called on its own, it lets a test skip the start page
// or send fields that the page would not have produced.
Reply complete(TestService& svc, const std::string& provider, std::map<std::string, std::string> form) {
  return svc.request("POST", "/auth/" + provider + "/complete", form_body(form), {},
                     "application/x-www-form-urlencoded");
}

// Drives the browser half of sign-in as the page's own form does (its hidden fields
// included) and returns the link the final page opens; empty when it did not get there.
std::string browser_sign_in(TestService& svc, const std::string& provider, const std::string& start_query,
                            std::map<std::string, std::string> typed) {
  auto start = svc.get("/auth/" + provider + "/start?redirect_scheme=pelgo" + start_query);
  EXPECT_EQ(start.status, 200) << start.body;
  EXPECT_NE(start.body.find("action=\"/auth/" + provider + "/complete\""), std::string::npos);
  auto form = hidden_fields(start.body);
  // merge adds only keys that are not there yet, so a hidden field from the page wins over a typed
  // field of the same name.
  form.merge(typed);
  return link_in(complete(svc, provider, form).body);
}

// The leading ? or & makes the pattern match a whole parameter name and not the tail of a longer
// one. Gives an empty string when the link holds no code.
std::string code_of(const std::string& link) {
  std::smatch m;
  return std::regex_search(link, m, std::regex("[?&]code=([^&]+)")) ? m[1].str() : std::string();
}

// Uses the right launch key unless a test passes another one.
Reply exchange_code(TestService& svc, const std::string& code, const std::string& launch_key = kLaunchKey) {
  return svc.json_request("POST", "/auth/exchange", {{"code", code}, {"launch_key", launch_key}});
}

const std::map<std::string, std::string> kAda{{"name", "Ada Eze"}, {"email", "ada@example.com"}};

// The state uses characters that need no encoding in a URL, so it can be looked for in the link
// unchanged.
TEST(SessionTest, BrowserSignInEndsInLinkWhoseCodeExchangesOnceForAWorkingSession) {
  auto svc = embedded_service();
  // Both providers sign in with the same email on one service, so the second round meets the
  // account made by the first.
  for (std::string provider : {"google", "apple"}) {
    SCOPED_TRACE(provider);
    std::string link =
        browser_sign_in(*svc, provider, "&state=s-1.x~Y&launch_key=" + std::string(kLaunchKey), kAda);
    // rfind with position 0 tests for a prefix, as it can match at the start and nowhere else.
    ASSERT_EQ(link.rfind("pelgo://auth?code=", 0), 0u) << link;
    EXPECT_NE(link.find("&state=s-1.x~Y"), std::string::npos) << link;
    std::string code = code_of(link);

    auto exchanged = exchange_code(*svc, code);
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    Json pair = exchanged.json();
    // Confirms both tokens are strings before they are decoded and sent.
    ASSERT_TRUE(pair["token"].is_string() && pair["refresh_token"].is_string());
    Json claims = jwt_payload(pair["token"]);
    EXPECT_EQ(claims["name"], "Ada Eze");
    EXPECT_EQ(claims["email"], "ada@example.com");
    EXPECT_TRUE(claims.contains("studio"));
    EXPECT_TRUE(claims["exp"].is_number_integer());

    auto me = svc->get("/me", pair["token"]);
    ASSERT_EQ(me.status, 200) << me.body;
    Json profile = me.json();
    EXPECT_EQ(profile["email"], "ada@example.com");
    EXPECT_EQ(profile["onboardingCompleted"], false);
    EXPECT_EQ(profile["pending_invite_count"], 0);
    EXPECT_EQ(profile["_id"].get<std::string>().size(), 24u);

    // The code was spent by the first exchange, so the same request now fails with 400 although
    // the key is right.
    auto again = exchange_code(*svc, code);
    EXPECT_EQ(again.status, 400);
    EXPECT_TRUE(again.json().contains("error"));
  }
}

// Whoever else reaches the loopback port (another local user, a web page) cannot sign in:
// without the launch key the pages refuse, and a code alone does not exchange.
TEST(SessionTest, SignInNeedsTheKeyOfTheProgramThatStartedIt) {
  auto svc = embedded_service();
  for (std::string query : {"", "&launch_key=", "&launch_key=guessed"})
    EXPECT_EQ(svc->get("/auth/google/start?redirect_scheme=pelgo" + query).status, 403) << query;
  for (std::string key : {"", "guessed"}) {
    // Posts the form without loading the start page, so the completion step must check the key
    // itself. The name and email are well formed, which leaves the key as the reason for 403.
    auto done = complete(
        *svc, "google",
        {{"name", "Eve"}, {"email", "ada@example.com"}, {"redirect_scheme", "pelgo"}, {"launch_key", key}});
    EXPECT_EQ(done.status, 403) << key;
    EXPECT_EQ(link_in(done.body), "") << key;
  }

  // A real code is obtained with the right key, so the refusals that follow are due to the key and
  // not to the code.
  std::string code = code_of(browser_sign_in(*svc, "google", "&launch_key=" + std::string(kLaunchKey), kAda));
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(svc->json_request("POST", "/auth/exchange", {{"code", code}}).status, 403);
  EXPECT_EQ(exchange_code(*svc, code, "guessed").status, 403);
  // Refused attempts do not spend the code.
  EXPECT_EQ(exchange_code(*svc, code).status, 200);
}

// A standalone service has no program to vouch for the person: the account's password does.
TEST(SessionTest, StandaloneSignInSetsThePasswordOnceAndThenRequiresIt) {
  // No launch key is set in the options, so neither the pages nor the exchange are given one in
  // this test.
  TestService svc;
  // Goes through the whole browser sign-in with this password and returns the final link, which is
  // empty when the service refused.
  auto with_password = [&](const std::string& password) {
    auto form = kAda;
    form["password"] = password;
    return browser_sign_in(svc, "google", "", form);
  };
  EXPECT_EQ(with_password("short"), "");  // too short to be set
  // The rejected short password was not kept, so this first acceptable one still sets the
  // account's password.
  std::string first = with_password("correct horse battery");
  ASSERT_FALSE(code_of(first).empty()) << first;
  EXPECT_EQ(svc.json_request("POST", "/auth/exchange", {{"code", code_of(first)}}).status, 200);

  // The steps are done by hand here because browser_sign_in returns just the link, and this case
  // also needs the status.
  auto start = svc.get("/auth/google/start?redirect_scheme=pelgo");
  auto form = hidden_fields(start.body);
  // merge takes entries out of its source, so it needs a modifiable copy of the constant kAda.
  form.merge(std::map<std::string, std::string>(kAda));
  form["password"] = "wrong horse battery";
  auto wrong = complete(svc, "google", form);
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(link_in(wrong.body), "");
  // The failed attempt neither replaced the password nor locked the account.
  EXPECT_FALSE(code_of(with_password("correct horse battery")).empty());

  // Only a salted Argon2id hash is kept, never the password.
  std::string stored;
  // SQLite in write-ahead mode may hold recent writes in the -wal file while the service runs, so
  // both files are searched.
  for (const char* file : {"service.db", "service.db-wal"}) {
    std::ifstream in(svc.data_dir() / file, std::ios::binary);
    stored.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Finding the hash proves that the search reads the place where credentials are stored, which
  // gives the next check its meaning.
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(stored.find("correct horse battery"), std::string::npos);
}

TEST(SessionTest, SignInCodeExpires) {
  auto svc = embedded_service();
  std::string code = code_of(browser_sign_in(*svc, "google", "&launch_key=" + std::string(kLaunchKey), kAda));
  // 301 seconds is one second over five minutes. This sets an upper bound on the code's life; how
  // long a code stays good below that is not tested.
  svc->advance_clock_ms(301'000);
  EXPECT_EQ(exchange_code(*svc, code).status, 400);
}

TEST(SessionTest, SignInPagesRefuseForeignSchemesMalformedStatesAndBadAccounts) {
  auto svc = embedded_service();
  // The right key is part of the base address, so the 400 replies come from the scheme or the
  // state.
  const std::string start = "/auth/google/start?launch_key=" + std::string(kLaunchKey);
  // The encoded states decode to an ampersand, which could add a parameter to the link, and to a
  // quote with angle brackets, which could break out of an attribute.
  for (std::string query :
       {"", "&redirect_scheme=https", "&redirect_scheme=javascript", "&redirect_scheme=pelgo&state=a%26b",
        "&redirect_scheme=pelgo&state=%22%3E%3Cscript%3E"})
    EXPECT_EQ(svc->get(start + query).status, 400) << query;

  struct Case {
    std::map<std::string, std::string> form;
    int status;
  } cases[] = {
      {{{"name", "Ada"}, {"email", "not-an-address"}, {"redirect_scheme", "pelgo"}}, 400},
      {{{"name", ""}, {"email", "ada@example.com"}, {"redirect_scheme", "pelgo"}}, 400},
      {{{"name", "Ada"}, {"email", "ada@example.com"}, {"redirect_scheme", "evil"}}, 400},
      {{{"name", "Ada"},
        {"email", "ada@example.com"},
        {"redirect_scheme", "pelgo"},
        {"state", "x&code=forged"}},
       400},
  };
  // Copied by value because the launch key is added to the form before it is sent.
  for (auto c : cases) {
    c.form["launch_key"] = kLaunchKey;
    auto r = complete(*svc, "google", c.form);
    EXPECT_EQ(r.status, c.status) << r.body;
    // A refused form must not produce a link, or a forged state or foreign scheme could still
    // reach the program.
    EXPECT_EQ(r.body.find("pelgo://"), std::string::npos);
  }
  // Submitted values are shown back escaped, never as markup.
  auto r = complete(*svc, "google",
                    {{"name", "<script>x</script>"},
                     {"email", "bad"},
                     {"redirect_scheme", "pelgo"},
                     {"launch_key", kLaunchKey}});
  EXPECT_EQ(r.body.find("<script>x"), std::string::npos);
  EXPECT_NE(r.body.find("&lt;script&gt;"), std::string::npos);
}

// Follows one refresh token over time: used at 0 s, repeated at 9 s within the reuse interval, and
// repeated again at 11 s when it is over. The interval therefore ends somewhere between 9 and 11
// seconds.
TEST(SessionTest, RefreshRotatesAndASpentTokenEndsTheWholeChainOnceItsReuseIntervalIsOver) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  auto refresh = [&](const std::string& token) {
    return svc.json_request("POST", "/auth/refresh", {{"refresh_token", token}});
  };
  auto first = refresh(s.refresh_token);
  ASSERT_EQ(first.status, 200) << first.body;
  Json pair = first.json();
  // The refresh hands out a new refresh token as well as a new access token.
  EXPECT_NE(pair["refresh_token"], s.refresh_token);
  EXPECT_EQ(svc.get("/me", pair["token"]).status, 200);

  // A second window refreshing with the same token at the same moment gets the same pair.
  svc.advance_clock_ms(9'000);
  auto twin = refresh(s.refresh_token);
  ASSERT_EQ(twin.status, 200) << twin.body;
  // The whole reply is compared, so a repeat within the interval must return the stored pair and
  // not issue another.
  EXPECT_EQ(twin.json(), pair);

  svc.advance_clock_ms(2'000);
  auto reuse = refresh(s.refresh_token);
  EXPECT_EQ(reuse.status, 401);
  EXPECT_TRUE(reuse.json().contains("error"));
  // The reuse shows the chain leaked, so its newest token is refused too.
  EXPECT_EQ(refresh(pair["refresh_token"]).status, 401);
  EXPECT_EQ(refresh("never-issued").status, 401);
}

TEST(SessionTest, AccessTokensAreTakenUntilAMinutePastTheirExpiry) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  // The advances add up: 920 s after issue is 20 s past an expiry at 900 s and still accepted,
  // while 990 s is 90 s past it and refused.
  struct Step {
    std::int64_t advance_ms;  // from the previous step
    int status;
  } steps[] = {{900'000 + 20'000, 200}, {70'000, 401}};  // exp + 20 s, exp + 90 s
  for (const auto& step : steps) {
    svc.advance_clock_ms(step.advance_ms);
    auto r = svc.get("/me", s.token);
    EXPECT_EQ(r.status, step.status) << r.body;
  }
  EXPECT_EQ(svc.get("/me", s.token).json()["error"], "Access token expired");
  // The refresh token outlives the access token, so an expired session can continue without a new
  // sign-in.
  auto refreshed = svc.json_request("POST", "/auth/refresh", {{"refresh_token", s.refresh_token}});
  ASSERT_EQ(refreshed.status, 200);
  EXPECT_EQ(svc.get("/me", refreshed.json()["token"]).status, 200);
}

TEST(SessionTest, MissingForgedAndForeignTokensAreRefused) {
  // Two services hold the same person under the same email, so the foreign token differs in its
  // issuer and not in the account it describes.
  TestService svc, other;
  Session s = svc.account("Ada", "ada@example.com");
  Session foreign = other.account("Ada", "ada@example.com");
  auto dot1 = s.token.find('.'), dot2 = s.token.find('.', dot1 + 1);
  Json claims = jwt_payload(s.token);
  // The payload is changed while the old signature stays, so the two no longer match.
  claims["sub"] = "ffffffffffffffffffffffff";
  // The first piece keeps the header with its dot, and the last begins at the second dot, so the
  // three-part shape is preserved.
  std::string tampered = s.token.substr(0, dot1 + 1) + b64url(claims.dump()) + s.token.substr(dot2);
  // The length dot2 - dot1 also takes in the second dot: for "h.p.s" substr(2, 2) gives "p.". The
  // token thus claims the algorithm "none" and ends in an empty signature.
  std::string unsigned_token =
      b64url(R"({"alg":"none","typ":"JWT"})") + "." + s.token.substr(dot1 + 1, dot2 - dot1);
  for (const std::string& token :
       {std::string(), std::string("garbage"), tampered, unsigned_token, foreign.token}) {
    auto r = svc.get("/me", token);
    EXPECT_EQ(r.status, 401) << token;
    EXPECT_TRUE(r.json().contains("error"));
  }
}

TEST(SessionTest, OnboardingTakesTrimmedMultipartFields) {
  TestService svc;
  Session s = svc.account("Ada", "ada@example.com");
  // The raw client is used because this route takes multipart fields, not the JSON that
  // json_request sends.
  auto c = svc.client();
  httplib::Headers auth{{"Authorization", "Bearer " + s.token}};
  auto ok = c.Post("/onboarding/complete", auth,
                   httplib::MultipartFormDataItems{{"studioName", "  Lumen Studio ", "", ""},
                                                   {"studioLocation", "Lagos", "", ""}});
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200) << ok->body;
  Json me = svc.get("/me", s.token).json();
  // The spaces around the submitted name are gone, while the one inside it stays.
  EXPECT_EQ(me["studioName"], "Lumen Studio");
  EXPECT_EQ(me["onboardingCompleted"], true);

  auto missing =
      c.Post("/onboarding/complete", auth, httplib::MultipartFormDataItems{{"studioName", "X", "", ""}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 400);
  EXPECT_EQ(Json::parse(missing->body)["error"], "Studio name and location are required");
  // The location is missing here too, yet the answer is 401 and not 400: sign-in is checked before
  // the fields.
  auto anonymous =
      c.Post("/onboarding/complete", httplib::MultipartFormDataItems{{"studioName", "X", "", ""}});
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
}

TEST(SessionTest, TeamInvitationIsAcceptedOnceAndTellsTheOwner) {
  TestService svc;
  Session owner = svc.account("Ada", "ada@example.com");
  Session bob = svc.account("Bob", "bob@example.com");
  auto made = svc.json_request("POST", "/__test/invites",
                               {{"ownerEmail", "ada@example.com"}, {"email", "bob@example.com"}});
  ASSERT_EQ(made.status, 201);
  std::string link = made.json()["link"];
  ASSERT_EQ(link.rfind("pelgo://invite?token=", 0), 0u);
  // The 6 is the length of "token=", so the rest of the link is the token itself.
  std::string token = link.substr(link.find("token=") + 6);
  EXPECT_EQ(svc.get("/me", bob.token).json()["pending_invite_count"], 1);

  // The owner was not the one invited and gets 400. The attempt does not spend the token, as Bob's
  // acceptance right after it succeeds.
  EXPECT_EQ(svc.json_request("POST", "/team-members/invites/accept", {{"token", token}}, owner.token).status,
            400);
  auto accepted = svc.json_request("POST", "/team-members/invites/accept", {{"token", token}}, bob.token);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(svc.get("/me", bob.token).json()["pending_invite_count"], 0);

  // These cases run after the acceptance, so the valid token now gives 409 instead of 200. The
  // others send an unknown token, a number, or no token field.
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
    // value falls back to an empty text when the reply has no error field, so a missing message
    // shows up as a failed check and not as an exception.
    EXPECT_NE(r.json().value("error", "").find(c.message_part), std::string::npos) << r.body;
  }
  Json owner_inbox = svc.get("/notifications", owner.token).json();
  // Exactly one notification: the owner's own attempt and the repeated or malformed ones added
  // none.
  ASSERT_EQ(owner_inbox["notifications"].size(), 1u);
  EXPECT_EQ(owner_inbox["notifications"][0]["type"], "collab.accepted");
}

}  // namespace
}  // namespace pelgo::service::testing
