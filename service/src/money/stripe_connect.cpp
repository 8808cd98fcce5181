/*
 * Keeps each studio's simulated Stripe connection and serves the pages that stand in for Stripe's
 * own. One row per studio holds the country, the status and the hash of its current page link. The
 * steps have an order: a country is saved first, then a signed-in request issues a link and makes
 * the status pending, and submitting the page behind that link makes it ready. Disconnecting
 * clears the status and the link but keeps the country.
 */
#include "money/stripe_connect.hpp"

#include "core/context.hpp"
#include "core/crypto.hpp"
#include "http/html.hpp"
#include "money/payment_settings.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// Serves both as the list offered to the studio and as the one check_stripe_country accepts, so
// the two can't drift apart.
const Json kCountries = Json::array({{{"code", "US"}, {"name", "United States"}},
                                     {{"code", "GB"}, {"name", "United Kingdom"}},
                                     {{"code", "IE"}, {"name", "Ireland"}},
                                     {{"code", "DE"}, {"name", "Germany"}},
                                     {{"code", "FR"}, {"name", "France"}},
                                     {{"code", "NL"}, {"name", "Netherlands"}},
                                     {{"code", "CA"}, {"name", "Canada"}},
                                     {{"code", "AU"}, {"name", "Australia"}}});

// A studio without a row and one whose status is NULL, as after choosing a country or
// disconnecting, both read as "none".
std::string status_of(Database& db, const std::string& owner_id) {
  auto r = db.query_one("SELECT status FROM stripe_connections WHERE owner_id = ?", {owner_id});
  return r && !r->is_null(0) ? r->text(0) : "none";
}

// Escapes the title but inserts the content as it is, so callers pass finished HTML. The policy
// forbids scripts, allows the inline style above and lets forms post to this origin alone.
void reply_html(httplib::Response& res, int status, const std::string& title, const std::string& content) {
  const std::string html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escape_html(title) +
      "</title><meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:system-ui,sans-serif;"
      "max-width:28rem;margin:4rem auto;padding:0 1rem;color:#1a1a1a}.note{background:#fff4d6;padding:.6rem .8rem;"
      "border-radius:6px}button{margin-top:1.2rem;padding:.6rem 1rem;background:#635bff;color:#fff;border:0;"
      "border-radius:6px}</style></head><body>" +
      content + "</body></html>";
  reply_page(res, status, html, "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
}

const char* kSimulated =
    "<p class=\"note\">This is Pelgo's local stand-in for Stripe onboarding. No Stripe account is opened and no real "
    "money moves.</p>";

// The studio a page link belongs to, by its unguessable token.
std::optional<std::string> owner_of(Database& db, const std::string& token) {
  // The table holds a hash, so the token from the address is hashed in the same way before the
  // lookup. The two places have to change together, or no link would be found.
  auto r = db.query_one("SELECT owner_id FROM stripe_connections WHERE link_token = ?",
                        {crypto::hex(crypto::sha256(token))});
  if (!r) return std::nullopt;
  return r->text(0);
}

}  // namespace

// While pending, connected is true and the other three flags are false; all four are true once the
// status is ready.
Json stripe_connection(Database& db, const std::string& owner_id) {
  const std::string status = status_of(db, owner_id);
  const bool ready = status == "ready";
  return {{"connected", status != "none"},
          {"chargesEnabled", ready},
          {"payoutsEnabled", ready},
          {"detailsSubmitted", ready},
          {"status", status}};
}

Json stripe_country(Database& db, const std::string& owner_id) {
  auto r = db.query_one("SELECT country FROM stripe_connections WHERE owner_id = ?", {owner_id});
  return r && !r->is_null(0) ? Json(r->text(0)) : Json(nullptr);
}

Json stripe_countries() { return kCountries; }

void check_stripe_country(const std::string& code) {
  // The match is exact, case included: US passes and us is refused.
  for (const Json& c : kCountries)
    if (c["code"] == code) return;
  throw HttpError(400, "'stripeConnectCountry' is not a country Stripe is offered in");
}

// An empty code clears the country and skips the check. The upsert touches no other column, so an
// existing status and link survive a change of country.
void set_stripe_country(Database& db, const std::string& owner_id, const std::string& code) {
  if (!code.empty()) check_stripe_country(code);
  db.exec(
      "INSERT INTO stripe_connections (owner_id, country) VALUES (?, ?) "
      "ON CONFLICT(owner_id) DO UPDATE SET country = excluded.country",
      {owner_id, code.empty() ? Value(nullptr) : Value(code)});
}

void register_stripe_connect_routes(Router& router, Context& ctx,
                                    const std::function<Json(const std::string&)>& settings) {
  // Has to run before the first request, as the handlers below query this table. The primary key
  // allows one row per studio, and the unique link_token ties a hash to one owner while still
  // letting many rows hold NULL.
  ctx.db.migrate(
      {"stripe_connections",
       {"CREATE TABLE stripe_connections (owner_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "country TEXT, status TEXT, link_token TEXT UNIQUE)"}});

  // A fresh link each time; only its hash is kept.
  auto link = [&ctx](Call& call, const char* page) {
    const std::string& me = call.principal().user_id;
    auto currency = ctx.db.query_one("SELECT currency_code FROM payment_settings WHERE user_id = ?", {me});
    // A studio that has saved no payment settings is treated as using NGN, and is therefore
    // refused by the next test.
    const std::string code = currency ? currency->text(0) : "NGN";
    if (code == "NGN" || code == "KES" || code == "GHS" || code == "ZAR")
      throw HttpError(400, "Stripe isn't available in your country yet — use manual payment below instead.");
    // Besides asking for a choice, this proves that the row exists; the update below creates none
    // and would otherwise store nothing for the new link.
    if (stripe_country(ctx.db, me).is_null()) throw HttpError(400, "Choose your Stripe country first");
    const std::string token = crypto::random_token();
    const bool connecting = std::string(page) == "onboarding";
    // Pending is enough to open the dashboard; just a studio that has not begun to connect is
    // refused.
    if (!connecting && status_of(ctx.db, me) == "none") throw HttpError(409, "Connect Stripe first");
    // Overwriting the hash ends the previous link. A ready studio stays ready, while a NULL status
    // falls to the ELSE, since NULL = 'ready' is not true, and becomes pending.
    ctx.db.exec(
        "UPDATE stripe_connections SET link_token = ?, status = CASE WHEN status = 'ready' THEN status "
        "ELSE 'pending' END WHERE owner_id = ?",
        {crypto::hex(crypto::sha256(token)), me});
    // The token itself leaves in this address and can't be recovered from the table later.
    reply_json(call.res, 200,
               {{"url", ctx.base_url() + "/stripe/" + page + "/" + token},
                {"stripeConnect", stripe_connection(ctx.db, me)}});
  };
  // The handlers copy the lambda because they outlive this function; the copy still refers to ctx,
  // which has to live as long as the router.
  router.post("/money/stripe/connect", [link](Call& call) { link(call, "onboarding"); });
  router.post("/money/stripe/manage", [link](Call& call) { link(call, "dashboard"); });

  router.post("/money/stripe/disconnect", [&ctx, settings](Call& call) {
    const std::string& me = call.principal().user_id;
    // Clearing the token also ends a page link that is still open, which could otherwise set the
    // status back to ready.
    ctx.db.exec("UPDATE stripe_connections SET status = NULL, link_token = NULL WHERE owner_id = ?", {me});
    // Runs after the disconnect and before settings(me), so the reply is put together once both
    // changes are made.
    stop_card_collection(ctx.db, me);
    reply_json(call.res, 200, settings(me));
  });

  // Registers the same two routes for each page. The GET handler copies the name, because the loop
  // variable is gone when a request arrives.
  for (const std::string page : {"onboarding", "dashboard"}) {
    router.get("/stripe/" + page + "/{token}",
               [&ctx, page](Call& call) {
                 // Viewing the page uses up nothing, so it can be reloaded until the form is sent.
                 // The form names no action and so posts to its own address, where the route below
                 // receives it.
                 auto owner = owner_of(ctx.db, call.param("token"));
                 if (!owner)
                   return reply_html(call.res, 404, "Link expired",
                                     "<h1>This link has expired</h1><p>Open Stripe again from Pelgo.</p>");
                 const bool ready = status_of(ctx.db, *owner) == "ready";
                 reply_html(call.res, 200,
                            page == "onboarding" ? "Set up card payments" : "Your Stripe account",
                            std::string("<h1>") +
                                (page == "onboarding" ? "Set up card payments" : "Your Stripe account") +
                                "</h1>" + kSimulated + "<p id=\"status\">" +
                                (ready ? "Connected: card payments are on." : "Not finished yet.") +
                                "</p><form method=\"post\"><button id=\"complete\" type=\"submit\">" +
                                (ready ? "Done" : "Complete setup") + "</button></form>");
               },
               {.access = Access::Public});
    router.post(
        "/stripe/" + page + "/{token}",
        [&ctx](Call& call) {
          auto owner = owner_of(ctx.db, call.param("token"));
          // Unknown, replaced and already used links can't be told apart and get the same answer.
          if (!owner)
            return reply_html(call.res, 404, "Link expired",
                              "<h1>This link has expired</h1><p>Open Stripe again from Pelgo.</p>");
          // Marks the studio ready and spends the link in one statement, so a second submission of
          // the page finds no owner and gets the 404 above. On the dashboard of a ready studio,
          // the status stays as it was and the link is spent all the same.
          ctx.db.exec("UPDATE stripe_connections SET status = 'ready', link_token = NULL WHERE owner_id = ?",
                      {*owner});
          reply_html(
              call.res, 200, "Stripe connected",
              std::string("<h1>Stripe connected</h1>") + kSimulated + "<p>Return to Pelgo to continue.</p>");
        },
        {.access = Access::Public, .max_body = 4 * 1024});
  }
}

}  // namespace pelgo::service
