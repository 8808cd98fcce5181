/*
 * Keeps one currency per user and answers the settings derived from it. GET and PATCH both build
 * their reply in settings_of, so a PATCH shows the state after its own write. The payout region is
 * worked out from the currency on each read and is not stored.
 */
#include "api/payment_settings.hpp"

#include <algorithm>
#include <cctype>

#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// Stands in for a user without a row, who therefore gets the payout region NG.
constexpr const char* kDefaultCurrency = "NGN";

std::string payout_region(const std::string& currency) {
  if (currency == "NGN") return "NG";
  if (currency == "KES") return "KE";
  if (currency == "GHS") return "GH";
  if (currency == "ZAR") return "ZA";
  return "ROW";
}

// An ISO 4217 code: three letters, stored upper-case.
std::string checked_currency(std::string code) {
  // std::isalpha is undefined for negative char values, which bytes outside ASCII can be, hence
  // the unsigned char.
  if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); }))
    throw HttpError(400, "'currencyCode' must be a three-letter currency code");
  // payout_region compares exact upper-case codes: "kes" becomes "KES" and gives KE, while "usd"
  // becomes "USD" and falls through to ROW.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  return code;
}

Json settings_of(Database& db, const std::string& user_id) {
  auto row = db.query_one("SELECT currency_code FROM payment_settings WHERE user_id = ?", {user_id});
  std::string currency = row ? row->text(0) : kDefaultCurrency;
  return {{"configured", false},
          {"currencyCode", currency},
          {"payoutRegion", payout_region(currency)},
          {"manualPaymentAvailable", false},
          {"usePelgoCollectPayments", false},
          {"automaticCollectAvailable", false},
          {"supportsStripeConnect", false}};
}

}  // namespace

void register_payment_settings_routes(Router& router, Context& ctx) {
  ctx.db.migrate({"payment_settings",
                  {"CREATE TABLE payment_settings (user_id TEXT PRIMARY KEY REFERENCES users(id), "
                   "currency_code TEXT NOT NULL, updated_at INTEGER NOT NULL)"}});

  router.get("/money/payment-settings", [&ctx](Call& call) {
    reply_json(call.res, 200, settings_of(ctx.db, call.principal().user_id));
  });

  router.patch("/money/payment-settings", [&ctx](Call& call) {
    Json body = call.json();
    // Without a currencyCode nothing is written and the current settings are answered.
    if (auto code = fields::optional_string(body, "currencyCode")) {
      // user_id is the primary key, so a later change updates the same row. checked_currency
      // throws while the arguments are built, before the statement runs.
      ctx.db.exec(
          "INSERT INTO payment_settings (user_id, currency_code, updated_at) VALUES (?, ?, ?) "
          "ON CONFLICT(user_id) DO UPDATE SET currency_code = excluded.currency_code, updated_at = excluded.updated_at",
          {call.principal().user_id, checked_currency(*code), ctx.clock.now_ms()});
    }
    reply_json(call.res, 200, settings_of(ctx.db, call.principal().user_id));
  });
}

}  // namespace pelgo::service
