/*
 * Loads a user's payment settings from two tables into one value, applies a PATCH to a copy of it,
 * and writes both rows back in a single transaction. The currency decides the payout region, and
 * the two together decide whether automatic collection may be on. A change to a complete payout
 * destination must pass the one-time code before anything is saved. Both settings routes answer
 * with the same JSON, built from a fresh load.
 */
#include "money/payment_settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "money/payout_codes.hpp"
#include "money/stripe_connect.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// studio_currency in payments.cpp falls back to the same code when the user has no row, so the two
// must change together.
constexpr const char* kDefaultCurrency = "NGN";
// Currencies the simulated providers collect: the Nigerian card provider, and Stripe elsewhere.
constexpr std::array kCollectedAtHome{"NGN"};
constexpr std::array kStripeCurrencies{"USD", "GBP", "EUR", "CAD", "AUD"};

// `N` is deduced, so lists of different lengths can be passed. `v` is a std::string, so the
// comparison is by content and not by pointer.
template <std::size_t N>
bool one_of(const std::array<const char*, N>& list, const std::string& v) {
  return std::any_of(list.begin(), list.end(), [&](const char* x) { return v == x; });
}

// Expects the upper-case form that checked_currency produces; "ngn" would land in "ROW" with the
// rest. The four codes named here are repeated in the SQL of stop_card_collection, and the lists
// have to agree.
std::string payout_region(const std::string& currency) {
  if (currency == "NGN") return "NG";
  if (currency == "KES") return "KE";
  if (currency == "GHS") return "GH";
  if (currency == "ZAR") return "ZA";
  return "ROW";
}

// An ISO 4217 code: three letters, stored upper-case.
std::string checked_currency(std::string code) {
  // The parameter is unsigned char because isalpha and toupper are undefined for negative char
  // values. "ngn" passes and is stored as "NGN", while "N1N" and "NGNN" are refused. Only the
  // shape is checked, not whether such a currency exists.
  if (code.size() != 3 ||
      !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); }))
    throw HttpError(400, "'currencyCode' must be a three-letter currency code");
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  return code;
}

// Having a payout region of its own is not enough: NGN and USD can be collected, but KES has
// region "KE" and is missing from the home list, and JPY is "ROW" but not a Stripe currency here,
// so both answer false.
bool collectable(const std::string& currency) {
  return payout_region(currency) == "ROW" ? one_of(kStripeCurrencies, currency)
                                          : one_of(kCollectedAtHome, currency);
}

// Offered as the choices for region "NG" and also used by apply to check a bank code and fill in
// its name. The codes are strings so that the leading zero survives.
const Json kNigerianBanks = Json::array({{{"code", "044"}, {"name", "Access Bank"}},
                                         {{"code", "011"}, {"name", "First Bank"}},
                                         {{"code", "058"}, {"name", "GTBank"}},
                                         {{"code", "033"}, {"name", "UBA"}},
                                         {{"code", "057"}, {"name", "Zenith Bank"}}});

// Everything but the currency, the account numbers and the Stripe connection.
struct Stored {
  // These initial values are also the settings of a user who has saved nothing yet.
  std::string currency = kDefaultCurrency;
  // A JSON object stored as text in one column, so a new text setting needs no migration, only its
  // key in apply and settings_json.
  Json details = Json::object();
  std::string bank_number, payout_number;
  bool use_collect = false;
};

// The two rows are read independently, and a missing one leaves the defaults of its part in place.
// NULL account numbers become "", which the rest of the code reads as "not set".
Stored load(Database& db, const std::string& user_id) {
  Stored s;
  if (auto r = db.query_one("SELECT currency_code FROM payment_settings WHERE user_id = ?", {user_id}))
    s.currency = r->text(0);
  if (auto r = db.query_one("SELECT details, bank_account_number, payout_bank_account_number, use_collect "
                            "FROM payment_details WHERE user_id = ?",
                            {user_id})) {
    s.details = Json::parse(r->text(0));
    s.bank_number = r->is_null(1) ? "" : r->text(1);
    s.payout_number = r->is_null(2) ? "" : r->text(2);
    s.use_collect = r->integer(3) != 0;
  }
  return s;
}

// Writes two tables, so the caller must wrap it in a transaction to keep the currency and the
// details in step. An empty account number goes in as NULL, which load turns back into "".
void save(Database& db, Clock& clock, const std::string& user_id, const Stored& s) {
  db.exec(
      "INSERT INTO payment_settings (user_id, currency_code, updated_at) VALUES (?, ?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET currency_code = excluded.currency_code, updated_at = excluded.updated_at",
      {user_id, s.currency, clock.now_ms()});
  db.exec(
      "INSERT INTO payment_details (user_id, details, bank_account_number, payout_bank_account_number, use_collect) "
      "VALUES (?, ?, ?, ?, ?) ON CONFLICT(user_id) DO UPDATE SET details = excluded.details, "
      "bank_account_number = excluded.bank_account_number, "
      "payout_bank_account_number = excluded.payout_bank_account_number, use_collect = excluded.use_collect",
      {user_id, s.details.dump(), s.bank_number.empty() ? Value(nullptr) : Value(s.bank_number),
       s.payout_number.empty() ? Value(nullptr) : Value(s.payout_number), std::int64_t{s.use_collect}});
}

// A key that is absent, null or not a string reads as "", so callers can test for a missing
// setting with empty() alone.
std::string detail(const Stored& s, const char* key) {
  auto it = s.details.find(key);
  return it != s.details.end() && it->is_string() ? it->get<std::string>() : "";
}

// "••••6789": only the last four digits ever leave the service.
Json masked(const std::string& number) {
  // "0123456789" becomes "••••6789", and no number becomes null. The size test keeps the unsigned
  // subtraction from wrapping on short input.
  if (number.empty()) return nullptr;
  return "••••" + number.substr(number.size() > 4 ? number.size() - 4 : 0);
}

// Whether a client could pay by hand with what is stored. Outside the four named regions, payment
// instructions alone are enough. Otherwise mobile money needs a number, plus an account when the
// type is "paybill". An unset method is judged as a bank transfer, which needs bank name, account
// name and number.
bool manual_complete(const Stored& s) {
  if (payout_region(s.currency) == "ROW" && !detail(s, "paymentInstructions").empty()) return true;
  if (detail(s, "manualPaymentMethod") == "mobile_money")
    return !detail(s, "mobileMoneyNumber").empty() &&
           (detail(s, "mobileMoneyType") != "paybill" || !detail(s, "mobileMoneyAccount").empty());
  return !detail(s, "bankName").empty() && !detail(s, "bankAccountName").empty() && !s.bank_number.empty();
}

// An unset method counts as a bank here too. The bank code is not required, since the bank can be
// given by name only. The PATCH handler uses this to decide whether there is an existing
// destination to protect.
bool payout_complete(const Stored& s) {
  if (detail(s, "payoutMethod") == "mobile_money") return !detail(s, "payoutMobileMoneyNumber").empty();
  return !detail(s, "payoutBankName").empty() && !detail(s, "payoutBankAccountName").empty() &&
         !s.payout_number.empty();
}

// Loads the settings itself instead of taking them as an argument, so the answer after a PATCH
// shows what was really stored. Account numbers go out only through masked.
Json settings_json(Database& db, const std::string& user_id) {
  const Stored s = load(db, user_id);
  const std::string region = payout_region(s.currency);
  const bool row = region == "ROW";
  const Json stripe = stripe_connection(db, user_id);
  // Either way of being paid makes the settings "configured": complete manual details, or
  // automatic collection switched on.
  Json j = {{"configured", manual_complete(s) || s.use_collect},
            {"payoutRegion", region},
            {"currencyCode", s.currency},
            {"regionLabel", row              ? "Rest of world"
                            : region == "NG" ? "Nigeria"
                            : region == "KE" ? "Kenya"
                            : region == "GH" ? "Ghana"
                                             : "South Africa"},
            {"supportsStripeConnect", row},
            {"manualPaymentAvailable", manual_complete(s)},
            {"bankAccountNumberMasked", masked(s.bank_number)},
            {"payoutBankAccountNumberMasked", masked(s.payout_number)},
            {"payoutBankOptions", region == "NG" ? kNigerianBanks : Json::array()},
            {"regionSupportsMobileMoneyPayout", region == "KE" || region == "GH"},
            {"usePelgoCollectPayments", s.use_collect},
            {"automaticCollectAvailable", collectable(s.currency)},
            {"paystackSettlement",
             {{"active", s.use_collect && !row},
              {"subaccountReady", payout_complete(s)},
              {"collectDisclaimer", "Simulated collection: card payments are recorded, no real money moves."},
              {"payoutDisclaimer", "Simulated payouts: nothing is paid out to a real account."}}},
            {"stripeConnect", stripe},
            {"stripeConnectCountry", stripe_country(db, user_id)},
            {"stripeConnectCountryOptions", row ? stripe_countries() : Json::array()}};
  // A key never set is answered as null, while one that was cleared is answered as the stored "".
  for (const char* key :
       {"paymentInstructions", "manualPaymentMethod", "bankName", "bankAccountName", "mobileMoneyType",
        "mobileMoneyNumber", "mobileMoneyAccount", "payoutMethod", "payoutBankName", "payoutBankAccountName",
        "payoutBankCode", "payoutMobileMoneyNumber"})
    j[key] = s.details.contains(key) ? s.details[key] : Json(nullptr);
  return j;
}

// For blank input find_first_not_of gives npos and the first erase empties the string. The second
// search then also gives npos, and adding 1 wraps it to 0, so the last erase is a harmless erase
// from the start.
std::string trimmed(std::string v) {
  v.erase(0, v.find_first_not_of(" \t\r\n"));
  v.erase(v.find_last_not_of(" \t\r\n") + 1);
  return v;
}

// A text field of at most `max` characters, trimmed; null or "" clears it.
std::optional<std::string> text_field(const Json& body, const char* key, std::size_t max) {
  // No value means the body doesn't mention the key and the setting stays; an empty string means
  // it is to be cleared. Callers rely on that difference.
  if (!body.contains(key)) return std::nullopt;
  if (body[key].is_null()) return std::string();
  if (!body[key].is_string()) throw HttpError(400, std::string("'") + key + "' must be text");
  std::string v = trimmed(body[key].get<std::string>());
  if (v.size() > max) throw HttpError(400, std::string("'") + key + "' is too long");
  return v;
}

// The callers that set details test for the key first, so leaving it out keeps the stored choice.
std::string one_of_field(const Json& body, const char* key, std::initializer_list<const char*> allowed) {
  std::string v = fields::required_string(body, key);
  if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; }))
    throw HttpError(400, std::string("'") + key + "' has an unknown value");
  return v;
}

// Digits only (spaces and dashes dropped), 6 to 20 of them.
std::string account_number(const Json& body, const char* key) {
  // The key must be present, since indexing a const object with a missing key is undefined; apply
  // checks this before calling. "0123-456 789" becomes "0123456789": the number stays text, so
  // leading zeros are kept.
  if (!body[key].is_string()) throw HttpError(400, std::string("'") + key + "' must be text");
  std::string digits;
  for (char c : body[key].get<std::string>()) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits += c;
    else if (c != ' ' && c != '-')
      throw HttpError(400, std::string("'") + key + "' must be digits");
  }
  if (digits.size() < 6 || digits.size() > 20)
    throw HttpError(400, std::string("'") + key + "' must be 6 to 20 digits");
  return digits;
}

// The parts of the payout destination that live in `details`. The payout account number has its
// own field and is compared separately. A new destination setting has to be added here, or
// changing it won't ask for a code.
constexpr std::array kPayoutKeys{"payoutMethod", "payoutBankName", "payoutBankAccountName", "payoutBankCode",
                                 "payoutMobileMoneyNumber"};

// The settings with the body's changes; `payout_changed` when the payout destination differs.
Stored apply(const Stored& before, const Json& body, bool& payout_changed) {
  // Edits a copy, so a throw halfway leaves nothing changed and `before` stays usable for
  // comparison. The currency is applied first because the collection checks at the end must see
  // the new one.
  Stored s = before;
  if (auto code = fields::optional_string(body, "currencyCode")) s.currency = checked_currency(*code);
  for (const char* key : {"paymentInstructions"})
    if (auto v = text_field(body, key, 2000)) s.details[key] = *v;
  for (const char* key : {"bankName", "bankAccountName", "mobileMoneyNumber", "mobileMoneyAccount",
                          "payoutBankName", "payoutBankAccountName", "payoutMobileMoneyNumber"})
    if (auto v = text_field(body, key, 120)) s.details[key] = *v;
  if (body.contains("manualPaymentMethod"))
    s.details["manualPaymentMethod"] = one_of_field(body, "manualPaymentMethod", {"bank", "mobile_money"});
  if (body.contains("payoutMethod"))
    s.details["payoutMethod"] = one_of_field(body, "payoutMethod", {"bank", "mobile_money"});
  if (body.contains("mobileMoneyType"))
    s.details["mobileMoneyType"] = one_of_field(body, "mobileMoneyType", {"phone", "till", "paybill"});
  // A null code is ignored. A known code also fills in the bank name, unless the body names the
  // bank itself: {"payoutBankCode": "058"} alone stores "GTBank" as the name.
  if (body.contains("payoutBankCode") && !body["payoutBankCode"].is_null()) {
    const std::string code = fields::required_string(body, "payoutBankCode");
    auto bank = std::find_if(kNigerianBanks.begin(), kNigerianBanks.end(),
                             [&](const Json& b) { return b["code"] == code; });
    if (bank == kNigerianBanks.end()) throw HttpError(400, "'payoutBankCode' is not a bank we pay out to");
    s.details["payoutBankCode"] = code;
    if (!body.contains("payoutBankName")) s.details["payoutBankName"] = (*bank)["name"];
  }
  if (body.contains("bankAccountNumber")) s.bank_number = account_number(body, "bankAccountNumber");
  if (body.contains("payoutBankAccountNumber"))
    s.payout_number = account_number(body, "payoutBankAccountNumber");
  // Compared by value after all the edits, so sending the stored destination again is no change
  // and needs no code. Going through detail also makes an absent key equal to a cleared one.
  payout_changed = s.payout_number != before.payout_number ||
                   std::any_of(kPayoutKeys.begin(), kPayoutKeys.end(),
                               [&](const char* k) { return detail(s, k) != detail(before, k); });
  // Tested against the edited settings, so one request can add payout details and switch
  // collection on. Payout details are demanded only in the four named regions; "ROW" skips that
  // test.
  if (auto on = fields::optional_bool(body, "usePelgoCollectPayments")) {
    if (*on && !collectable(s.currency))
      throw HttpError(400, "Not available for your money type yet.", "COLLECT_UNAVAILABLE");
    if (*on && payout_region(s.currency) != "ROW" && !payout_complete(s))
      throw HttpError(400, "Add your payout details in Payouts first.", "PAYOUT_DETAILS_REQUIRED");
    s.use_collect = *on;
  }
  // A currency that cannot be collected automatically turns automatic collection off.
  if (!collectable(s.currency)) s.use_collect = false;
  return s;
}

}  // namespace

// The currency comes from the stored row. With no such row the subquery is NULL, NOT IN yields
// NULL, and nothing is updated, which fits the default currency being one of those exempted.
void stop_card_collection(Database& db, const std::string& owner_id) {
  db.exec(
      "UPDATE payment_details SET use_collect = 0 WHERE user_id = ? AND "
      "(SELECT currency_code FROM payment_settings WHERE user_id = ?) NOT IN ('NGN', 'KES', 'GHS', 'ZAR')",
      {owner_id, owner_id});
}

// Fills in whatever is stored, without looking at manualPaymentMethod, so the bank and the mobile
// money parts can both be present. The bank part needs a bank name and a number; the account name
// may still be "".
Json manual_payment_details(Database& db, const std::string& owner_id) {
  const Stored s = load(db, owner_id);
  Json out = {
      {"bank", nullptr}, {"mobileMoney", nullptr}, {"paymentInstructions", detail(s, "paymentInstructions")}};
  if (!detail(s, "bankName").empty() && !s.bank_number.empty())
    out["bank"] = {{"bankName", detail(s, "bankName")},
                   {"bankAccountName", detail(s, "bankAccountName")},
                   {"bankAccountNumber", s.bank_number}};
  if (!detail(s, "mobileMoneyNumber").empty()) {
    // An unset type is treated as "phone", which gives the plain "Mobile money" label.
    const std::string type = detail(s, "mobileMoneyType").empty() ? "phone" : detail(s, "mobileMoneyType");
    out["mobileMoney"] = {{"label", type == "paybill" ? "M-Pesa Paybill"
                                    : type == "till"  ? "M-Pesa Till"
                                                      : "Mobile money"},
                          {"type", type},
                          {"number", detail(s, "mobileMoneyNumber")},
                          {"account", detail(s, "mobileMoneyAccount")}};
  }
  return out;
}

void register_payment_settings_routes(Router& router, Context& ctx, Outbox& outbox) {
  ctx.db.migrate({"payment_settings",
                  {"CREATE TABLE payment_settings (user_id TEXT PRIMARY KEY REFERENCES users(id), "
                   "currency_code TEXT NOT NULL, updated_at INTEGER NOT NULL)"}});
  ctx.db.migrate(
      {"payment_details",
       {"CREATE TABLE payment_details (user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "details TEXT NOT NULL DEFAULT '{}', bank_account_number TEXT, payout_bank_account_number TEXT, "
        "use_collect INTEGER NOT NULL DEFAULT 0)"}});
  register_payout_code_routes(router, ctx, outbox);
  // The callback lets the Stripe routes build the same settings JSON without depending on the
  // helpers in this anonymous namespace.
  register_stripe_connect_routes(router, ctx,
                                 [&ctx](const std::string& user) { return settings_json(ctx.db, user); });

  router.get("/money/payment-settings", [&ctx](Call& call) {
    reply_json(call.res, 200, settings_json(ctx.db, call.principal().user_id));
  });

  router.patch("/money/payment-settings", [&ctx, &outbox](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    // contains answers false on an array, so without this test a list could pass for a body that
    // changes nothing.
    if (!body.is_object()) throw HttpError(400, "The body must be a JSON object");
    const Stored before = load(ctx.db, me);
    bool payout_changed = false;
    Stored after = apply(before, body, payout_changed);
    // Checked before the payout code is used, so a bad country doesn't cost the owner a code. An
    // empty string skips the check and is handed on to set_stripe_country.
    auto country = text_field(body, "stripeConnectCountry", 2);
    if (country && !country->empty()) check_stripe_country(*country);
    // Redirecting money that already has somewhere to go needs the owner's confirmation. The
    // code is issued and spent outside the save so that a refused save cannot undo either.
    if (payout_changed && payout_complete(before)) {
      auto code = fields::optional_string(body, "payoutOtp");
      // Without a code the request ends here with nothing saved; the client repeats the same PATCH
      // with `payoutOtp` added.
      if (!code) throw payout_code_required(ctx, outbox, me);
      use_payout_code(ctx, me, *code);
    }
    // Country, currency and details are stored together or not at all.
    ctx.db.transaction([&] {
      if (country) set_stripe_country(ctx.db, me, *country);
      save(ctx.db, ctx.clock, me, after);
    });
    reply_json(call.res, 200, settings_json(ctx.db, me));
  });
}

}  // namespace pelgo::service
