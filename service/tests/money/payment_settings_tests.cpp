// Payment settings: the currency, manual details with masked account numbers, automatic
// collection, payout changes confirmed by an e-mailed code, and the simulated Stripe connection.
#include <gtest/gtest.h>

#include <regex>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Both accounts live in one service, so a change that leaked across studios would show: after
// Ada's PATCH she reads KES while Bob still reads the default NGN.
TEST(PaymentSettingsTest, DefaultsToNairaAndKeepsAChosenCurrencyPerStudio) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com"), bob = svc.account("Bob", "bob@example.com");
  Json initial = svc.get("/money/payment-settings", ada.token).json();
  EXPECT_EQ(initial["currencyCode"], "NGN");
  EXPECT_EQ(initial["payoutRegion"], "NG");
  EXPECT_EQ(initial["configured"], false);

  // The code is sent in lower case and comes back as "KES". The payout region is not sent at all,
  // so "KE" has to be derived from the currency.
  auto changed = svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", "kes"}}, ada.token);
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json()["currencyCode"], "KES");
  EXPECT_EQ(changed.json()["payoutRegion"], "KE");
  // A separate GET proves that the change was stored and not merely echoed in the PATCH answer.
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["currencyCode"], "KES");
  EXPECT_EQ(svc.get("/money/payment-settings", bob.token).json()["currencyCode"], "NGN");

  // Unrelated fields leave the currency alone.
  EXPECT_EQ(svc.json_request("PATCH", "/money/payment-settings", {{"bankName", "x"}}, ada.token)
                .json()["currencyCode"],
            "KES");
}

TEST(PaymentSettingsTest, RefusesBadCodesAndStrangers) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  // The values fail for different reasons: too short, too long, right length with a non-letter,
  // empty, and a JSON number where a string is needed.
  for (const Json& bad : {Json("US"), Json("USDX"), Json("U$D"), Json(""), Json(840)}) {
    auto r = svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", bad}}, ada.token);
    EXPECT_EQ(r.status, 400) << bad.dump();
  }
  // The default still stands after five refusals, so a 400 has written nothing. The PATCH without
  // a token sends a valid code, which leaves the missing session as the reason for its 401.
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["currencyCode"], "NGN");
  EXPECT_EQ(svc.get("/money/payment-settings").status, 401);
  EXPECT_EQ(svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", "USD"}}).status, 401);
}

// Hands back the reply unchecked, because callers assert refusals as often as successes.
Reply patch(TestService& svc, const Session& s, const Json& body) {
  return svc.json_request("PATCH", "/money/payment-settings", body, s.token);
}

// The digits of the last payout code e-mailed to `email`.
std::string last_code(TestService& svc, const std::string& email) {
  // Relies on the outbox listing the newest message last. An empty outbox, or a body without a
  // six-digit number, gives "", which callers can detect by its size.
  Json messages = svc.get("/__test/outbox?email=" + email).json()["messages"];
  std::smatch m;
  // The body needs a named variable because the match holds iterators into it, and they are read
  // after the search. The word boundaries in the pattern stop six digits from matching inside a
  // longer run such as 1234567.
  std::string body = messages.empty() ? "" : messages.back()["body"].get<std::string>();
  return std::regex_search(body, m, std::regex("\\b(\\d{6})\\b")) ? m[1].str() : "";
}

TEST(PaymentSettingsTest, AccountNumbersAreKeptInFullButOnlyEverAnsweredMasked) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  // The input is untidy on purpose: " GTBank " must come back trimmed, and "0123-456 789" must be
  // reduced to its digits before the last four, 6789, are shown.
  auto saved = patch(svc, ada,
                     {{"manualPaymentMethod", "bank"},
                      {"bankName", " GTBank "},
                      {"bankAccountName", "Ada Studio"},
                      {"bankAccountNumber", "0123-456 789"}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  // The same checks run on the PATCH answer and on a later GET, since either one could expose the
  // number.
  for (const Json& s : {saved.json(), svc.get("/money/payment-settings", ada.token).json()}) {
    EXPECT_EQ(s["bankName"], "GTBank");
    EXPECT_EQ(s["bankAccountNumberMasked"], "••••6789");
    EXPECT_EQ(s["manualPaymentAvailable"], true);
    EXPECT_EQ(s["configured"], true);
    EXPECT_FALSE(s.contains("bankAccountNumber"));
  }
  // Nowhere in any answer does the full number appear.
  EXPECT_EQ(saved.body.find("0123456789"), std::string::npos);
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).body.find("0123456789"), std::string::npos);

  // Refused for letters, for too few digits (3), for too many (21) and for being a number instead
  // of a string. The ten digits saved above lie inside the limits.
  for (const Json& bad : {Json("12ab5678"), Json("123"), Json(std::string(21, '1')), Json(12345678)}) {
    EXPECT_EQ(patch(svc, ada, {{"bankAccountNumber", bad}}).status, 400) << bad.dump();
  }
  // One bad value per body ties each 400 to its own field. The last case is a body that is not an
  // object.
  for (const Json& bad : {Json{{"manualPaymentMethod", "cheque"}}, Json{{"mobileMoneyType", "wire"}},
                          Json{{"bankName", std::string(121, 'x')}}, Json{{"payoutBankCode", "999"}},
                          Json{{"stripeConnectCountry", "ZZ"}}, Json::array()}) {
    EXPECT_EQ(patch(svc, ada, bad).status, 400) << bad.dump();
  }
  // The old mask shows that none of the refused bodies replaced the stored number.
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["bankAccountNumberMasked"], "••••6789");
}

TEST(PaymentSettingsTest, AutomaticCollectionNeedsACollectableCurrencyAndPayoutDetails) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  // A new account is in naira, which can be collected, so the missing payout destination is what
  // stops it here. The code tells this case apart from COLLECT_UNAVAILABLE below.
  auto refused = patch(svc, ada, {{"usePelgoCollectPayments", true}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json()["code"], "PAYOUT_DETAILS_REQUIRED") << refused.body;

  ASSERT_EQ(patch(svc, ada,
                  {{"payoutMethod", "bank"},
                   {"payoutBankCode", "058"},
                   {"payoutBankAccountName", "Ada Studio"},
                   {"payoutBankAccountNumber", "0987654321"}})
                .status,
            200);
  auto on = patch(svc, ada, {{"usePelgoCollectPayments", true}});
  ASSERT_EQ(on.status, 200) << on.body;
  EXPECT_EQ(on.json()["usePelgoCollectPayments"], true);
  // Just the bank code was sent; the name is looked up from it, 058 giving GTBank.
  EXPECT_EQ(on.json()["payoutBankName"], "GTBank");
  EXPECT_EQ(on.json()["payoutBankAccountNumberMasked"], "••••4321");

  // Kenyan shillings cannot be collected here: switching turns collection off, and on is refused.
  auto kes = patch(svc, ada, {{"currencyCode", "KES"}});
  EXPECT_EQ(kes.json()["usePelgoCollectPayments"], false);
  EXPECT_EQ(kes.json()["automaticCollectAvailable"], false);
  // The payout details are still saved, so this refusal comes from the currency alone.
  EXPECT_EQ(patch(svc, ada, {{"usePelgoCollectPayments", true}}).json()["code"], "COLLECT_UNAVAILABLE");
}

TEST(PaymentSettingsTest, ChangingAnExistingPayoutAccountNeedsTheEmailedCode) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  const Json first = {{"payoutMethod", "bank"},
                      {"payoutBankCode", "058"},
                      {"payoutBankAccountName", "Ada Studio"},
                      {"payoutBankAccountNumber", "0987654321"}};
  ASSERT_EQ(patch(svc, ada, first).status, 200);  // the first destination needs no code

  const Json change = {{"payoutBankCode", "057"}, {"payoutBankAccountNumber", "1111222233"}};
  // The refused PATCH itself sends the e-mail; no code was requested beforehand. The new details
  // have to be sent again together with the code.
  auto asked = patch(svc, ada, change);
  ASSERT_EQ(asked.status, 403) << asked.body;
  EXPECT_EQ(asked.json()["code"], "PAYOUT_OTP_REQUIRED");
  EXPECT_EQ(asked.json()["emailHint"], "a•••@example.com");
  const std::string code = last_code(svc, "ada@example.com");
  // Stops the test if no code was found, as the steps below would otherwise run with an empty one.
  ASSERT_EQ(code.size(), 6u);
  // Until the code is confirmed the old destination, ending 4321, stays in force.
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["payoutBankAccountNumberMasked"],
            "••••4321");

  Json wrong = change;
  // The guess must differ from the real code, so it switches to 111111 in the case where the code
  // happens to be 000000.
  wrong["payoutOtp"] = code == "000000" ? "111111" : "000000";
  auto refused = patch(svc, ada, wrong);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json()["code"], "PAYOUT_OTP_INVALID");

  Json right = change;
  // One wrong try has gone before, and the code must still be accepted.
  right["payoutOtp"] = code;
  auto done = patch(svc, ada, right);
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(done.json()["payoutBankName"], "Zenith Bank");
  EXPECT_EQ(done.json()["payoutBankAccountNumberMasked"], "••••2233");
  // A code is spent once.
  Json again = {{"payoutBankAccountNumber", "4444555566"}, {"payoutOtp", code}};
  EXPECT_EQ(patch(svc, ada, again).status, 400);

  // A resent code replaces the old one; it expires after 10 minutes; five wrong tries use it up.
  auto resent = svc.json_request("POST", "/money/payment-settings/payout-otp", Json::object(), ada.token);
  ASSERT_EQ(resent.status, 200);
  EXPECT_EQ(resent.json()["emailHint"], "a•••@example.com");
  // Read after the resend, so the last message holds the new code.
  again["payoutOtp"] = last_code(svc, "ada@example.com");
  // One millisecond past ten minutes: 600,001 ms. The service clock is moved, so the test does not
  // wait.
  svc.advance_clock_ms(10 * 60 * 1000 + 1);
  EXPECT_EQ(patch(svc, ada, again).status, 400);
  svc.json_request("POST", "/money/payment-settings/payout-otp", Json::object(), ada.token);
  const std::string fresh = last_code(svc, "ada@example.com");
  Json guess = {{"payoutBankAccountNumber", "4444555566"},
                {"payoutOtp", fresh == "123456" ? "654321" : "123456"}};
  // The clock stands still from here on, so when the correct code is refused afterwards the cause
  // is the five wrong tries and not its age.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(patch(svc, ada, guess).status, 400);
  again["payoutOtp"] = fresh;
  EXPECT_EQ(patch(svc, ada, again).status, 400);
  EXPECT_EQ(svc.json_request("POST", "/money/payment-settings/payout-otp", Json::object()).status, 401);
}

TEST(PaymentSettingsTest, StripeConnectsThroughTheLocalOnboardingPageAndDisconnects) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  // A lambda, because the same request is repeated as the settings change: wrong region, no
  // country, then ready to start.
  auto connect = [&] { return svc.json_request("POST", "/money/stripe/connect", Json::object(), ada.token); };
  EXPECT_EQ(connect().status, 400);  // naira: not a Stripe region
  ASSERT_EQ(patch(svc, ada, {{"currencyCode", "USD"}}).json()["supportsStripeConnect"], true);
  EXPECT_EQ(connect().status, 400);  // no country yet
  EXPECT_EQ(svc.json_request("POST", "/money/stripe/manage", Json::object(), ada.token).status, 400);
  ASSERT_EQ(patch(svc, ada, {{"stripeConnectCountry", "GB"}}).json()["stripeConnectCountry"], "GB");
  // With a country set but no connection begun, manage answers 409; before the country was chosen
  // it was 400.
  EXPECT_EQ(svc.json_request("POST", "/money/stripe/manage", Json::object(), ada.token).status, 409);

  auto started = connect();
  ASSERT_EQ(started.status, 200) << started.body;
  EXPECT_EQ(started.json()["stripeConnect"]["status"], "pending");
  const std::string url = started.json()["url"];
  // The address is absolute and the test client takes paths, so the service's own base address is
  // cut off the front.
  const std::string path = url.substr(svc.url().size());
  auto page = svc.get(path);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("no real money moves"), std::string::npos);
  // Tried before the real POST, to show that a wrong link neither works nor uses up the right one.
  // None of these page requests carries a session token; the link is enough.
  EXPECT_EQ(svc.request("POST", path + "x").status, 404);
  ASSERT_EQ(svc.request("POST", path).status, 200);
  EXPECT_EQ(svc.request("POST", path).status, 404);  // a link completes once

  Json s = svc.get("/money/payment-settings", ada.token).json();
  EXPECT_EQ(s["stripeConnect"]["status"], "ready");
  EXPECT_EQ(s["stripeConnect"]["chargesEnabled"], true);
  // No bank payout details were saved in this test, so the ready Stripe connection is what allows
  // collection.
  ASSERT_EQ(patch(svc, ada, {{"usePelgoCollectPayments", true}}).json()["usePelgoCollectPayments"], true);
  EXPECT_EQ(svc.json_request("POST", "/money/stripe/manage", Json::object(), ada.token)
                .json()["stripeConnect"]["status"],
            "ready");

  auto off = svc.json_request("POST", "/money/stripe/disconnect", Json::object(), ada.token);
  ASSERT_EQ(off.status, 200);
  EXPECT_EQ(off.json()["stripeConnect"]["connected"], false);
  // Disconnecting must also switch off the collection turned on above, which depended on the
  // connection.
  EXPECT_EQ(off.json()["usePelgoCollectPayments"], false);
  EXPECT_EQ(svc.json_request("POST", "/money/stripe/disconnect", Json::object()).status, 401);
}

}  // namespace
}  // namespace pelgo::service::testing
