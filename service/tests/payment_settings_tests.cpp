// The studio currency in the payment settings.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Reads and patches the payment settings over HTTP, checking the defaults, the stored change and
// the refusals. Each test starts its own service, so the defaults are seen fresh, and a later GET
// confirms what a PATCH did or did not store.
TEST(PaymentSettingsTest, DefaultsToNairaAndKeepsAChosenCurrencyPerStudio) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com"), bob = svc.account("Bob", "bob@example.com");
  Json initial = svc.get("/money/payment-settings", ada.token).json();
  EXPECT_EQ(initial["currencyCode"], "NGN");
  EXPECT_EQ(initial["payoutRegion"], "NG");
  EXPECT_EQ(initial["configured"], false);

  // Sent in lower case on purpose: the code comes back as KES, and the payout region follows it
  // from NG to KE.
  auto changed = svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", "kes"}}, ada.token);
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json()["currencyCode"], "KES");
  EXPECT_EQ(changed.json()["payoutRegion"], "KE");
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["currencyCode"], "KES");
  // The second account still has the default, so the setting belongs to one studio.
  EXPECT_EQ(svc.get("/money/payment-settings", bob.token).json()["currencyCode"], "NGN");

  // Unrelated fields leave the currency alone.
  EXPECT_EQ(svc.json_request("PATCH", "/money/payment-settings", {{"bankName", "x"}}, ada.token).json()["currencyCode"], "KES");
}

TEST(PaymentSettingsTest, RefusesBadCodesAndStrangers) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.com");
  // The bad values include wrong lengths, a symbol among the letters, and a number where a string
  // is due.
  for (const Json& bad : {Json("US"), Json("USDX"), Json("U$D"), Json(""), Json(840)}) {
    auto r = svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", bad}}, ada.token);
    EXPECT_EQ(r.status, 400) << bad.dump();
  }
  // Read after the loop to show that none of the refused values was stored.
  EXPECT_EQ(svc.get("/money/payment-settings", ada.token).json()["currencyCode"], "NGN");
  EXPECT_EQ(svc.get("/money/payment-settings").status, 401);
  EXPECT_EQ(svc.json_request("PATCH", "/money/payment-settings", {{"currencyCode", "USD"}}).status, 401);
}

}  // namespace
}  // namespace pelgo::service::testing
