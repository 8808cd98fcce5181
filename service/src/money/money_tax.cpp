/*
 * Reads and updates one row of tax settings per owner. The GET and the PATCH share one reader,
 * which answers defaults while the owner has no row, so a first PATCH starts from those defaults
 * and writes a complete row. The table is created by the migration that runs when the routes are
 * registered.
 */
#include "money/money_tax.hpp"

#include "money/money_amounts.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

Json tax_of(Database& db, const std::string& owner_id) {
  auto r = db.query_one(
      "SELECT vat_rate, tax_label, overtime_rounding FROM money_tax_settings WHERE owner_id = ?", {owner_id});
  // Reading never creates the row; only a PATCH does.
  if (!r) return {{"vat_rate", 0}, {"tax_label", "VAT"}, {"overtime_rounding", "up"}};
  return {{"vat_rate", r->number(0)}, {"tax_label", r->text(1)}, {"overtime_rounding", r->text(2)}};
}

}  // namespace

void register_money_tax_routes(Router& router, Context& ctx) {
  ctx.db.migrate(
      {"money_tax",
       {"CREATE TABLE money_tax_settings (owner_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "vat_rate REAL NOT NULL, tax_label TEXT NOT NULL, overtime_rounding TEXT NOT NULL)"}});

  router.get("/money/tax-settings",
             [&ctx](Call& call) { reply_json(call.res, 200, tax_of(ctx.db, call.principal().user_id)); });

  router.patch("/money/tax-settings", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    Json t = tax_of(ctx.db, me);
    if (body.contains("vat_rate"))
      t["vat_rate"] = money::check_amount(body["vat_rate"], "'vat_rate'", {100.0});
    // Leading spaces and tabs go before the cut to 40, so they don't use up the length. A label of
    // nothing else becomes "VAT" again.
    if (auto label = fields::optional_string(body, "tax_label")) {
      auto first = label->find_first_not_of(" \t");
      t["tax_label"] = first == std::string::npos ? "VAT" : label->substr(first, 40);
    }
    if (auto rounding = fields::optional_string(body, "overtime_rounding")) {
      if (*rounding != "up" && *rounding != "exact")
        throw HttpError(400, "'overtime_rounding' must be \"up\" or \"exact\"");
      t["overtime_rounding"] = *rounding;
    }
    // `t` holds all three settings, so the ones the body left out are written back with their
    // current values.
    ctx.db.exec(
        "INSERT INTO money_tax_settings (owner_id, vat_rate, tax_label, overtime_rounding) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(owner_id) DO UPDATE SET vat_rate = excluded.vat_rate, tax_label = excluded.tax_label, "
        "overtime_rounding = excluded.overtime_rounding",
        {me, t["vat_rate"].get<double>(), t["tax_label"].get<std::string>(),
         t["overtime_rounding"].get<std::string>()});
    reply_json(call.res, 200, t);
  });
}

}  // namespace pelgo::service
