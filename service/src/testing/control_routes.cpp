/*
 * Gives tests HTTP routes that put the service into a chosen state without going through its
 * normal flows. Each handler reads the JSON body or path parameter, throws HttpError on bad input,
 * calls one of the services held by the context and replies with what the test needs next. The
 * routes are public, so a test can call them before it has a session. Fault rules and holds work
 * together: a rule posted here can open a hold, which the hold routes then watch and release.
 */
#include "testing/control_routes.hpp"

#include "people/accounts.hpp"
#include "messages/notifications.hpp"
#include "people/session.hpp"
#include "people/team_invites.hpp"
#include "core/update_feed.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"
#include "testing/faults.hpp"
#include "testing/gallery_fixtures.hpp"

namespace pelgo::service {
namespace {

Account account_by_email(Context& ctx, const std::string& email) {
  auto account = ctx.accounts.find_by_email(email);
  if (!account) throw HttpError(404, "No account with that e-mail");
  return *account;
}

Json signed_in(Context& ctx, const Account& account) {
  // The reply is the session's own JSON with the account's profile added under "user".
  Json out = ctx.sessions.sign_in(account).to_json();
  out["user"] = ctx.accounts.profile(account);
  return out;
}

}  // namespace

// The handlers keep a reference to `ctx`, so it must outlive the router.
void register_test_control_routes(Router& router, Context& ctx) {
  const RouteOptions open{.access = Access::Public};
  using namespace fields;

  router.post(
      "/__test/accounts",
      [&ctx](Call& call) {
        Json body = call.json();
        Account account =
            ctx.accounts.find_or_create(required_string(body, "name"), required_string(body, "email"));
        auto studio = optional_string(body, "studioName");
        // A studio name alone is enough to complete onboarding. With only "onboardingCompleted":
        // true, the account's name serves as the studio name; with neither, the account stays as
        // found or created.
        if (studio || optional_bool(body, "onboardingCompleted").value_or(false))
          ctx.accounts.complete_onboarding(account.id, studio.value_or(account.name),
                                           optional_string(body, "studioLocation").value_or(""));
        // The account is read again because the local copy dates from before onboarding.
        reply_json(call.res, 201, signed_in(ctx, *ctx.accounts.find(account.id)));
      },
      open);

  router.post(
      "/__test/sign-in",
      [&ctx](Call& call) {
        reply_json(call.res, 200,
                   signed_in(ctx, account_by_email(ctx, required_string(call.json(), "email"))));
      },
      open);

  router.post(
      "/__test/invites",
      [&ctx](Call& call) {
        Json body = call.json();
        Account owner = account_by_email(ctx, required_string(body, "ownerEmail"));
        Invitation inv = ctx.invites.invite(owner, required_string(body, "email"),
                                            optional_string(body, "role").value_or("editor"),
                                            body.value("permissions", Json::object()));
        // The token and link are in the reply, so a test can carry on with the invitation straight
        // away.
        reply_json(call.res, 201, {{"id", inv.id}, {"token", inv.token}, {"link", inv.link}});
      },
      open);

  router.post(
      "/__test/presign",
      [&ctx](Call& call) {
        Json body = call.json();
        std::string method = required_string(body, "method"), key = required_string(body, "key");
        if (method != "GET" && method != "PUT") throw HttpError(400, "'method' must be GET or PUT");
        if (!is_valid_key(key)) throw HttpError(400, "'key' is not a valid storage key");
        // 900 is the lifetime passed on as the default for a body that gives none.
        std::string path = ctx.presigned.sign(method, key, requested_lifetime(body, 900));
        reply_json(call.res, 200, {{"url", ctx.base_url() + path}, {"path", path}});
      },
      open);

  router.post(
      "/__test/clock",
      [&ctx](Call& call) {
        auto advance = optional_integer(call.json(), "advanceMs");
        // Time only moves forward here. An advance of 0 is accepted and simply reads the clock.
        if (!advance || *advance < 0)
          throw HttpError(400, "'advanceMs' must be a whole number of at least 0");
        ctx.clock.advance(*advance);
        reply_json(call.res, 200, {{"now_ms", ctx.clock.now_ms()}});
      },
      open);

  router.post(
      "/__test/faults",
      [&ctx](Call& call) {
        // The rule is built and checked in full before it is added, so a rejected request leaves
        // the active rules as they were.
        Json body = call.json();
        FaultRule rule;
        rule.method = optional_string(body, "method").value_or("");
        rule.path = required_string(body, "path");
        if (auto s = optional_integer(body, "status")) {
          if (*s < 400 || *s > 599) throw HttpError(400, "'status' must be from 400 to 599");
          rule.status = static_cast<int>(*s);
        }
        if (auto n = optional_integer(body, "dropAfterBytes")) {
          // The check must come before the cast, which would turn -1 into a huge unsigned limit. 0
          // is valid and breaks off before the first body byte.
          if (*n < 0) throw HttpError(400, "'dropAfterBytes' must not be negative");
          rule.drop_after_bytes = static_cast<std::uint64_t>(*n);
        }
        if (auto ms = optional_integer(body, "stallMs")) {
          // A stalled request sleeps on its thread for the whole time, at most ten minutes; a hold
          // gives up its pool place first.
          if (*ms < 0 || *ms > 600000) throw HttpError(400, "'stallMs' must be from 0 to 600000");
          rule.stall_ms = *ms;
        }
        if (auto n = optional_integer(body, "dropRequestAfterBytes")) {
          if (*n < 0) throw HttpError(400, "'dropRequestAfterBytes' must not be negative");
          rule.drop_request_after_bytes = static_cast<std::uint64_t>(*n);
        }
        if (auto hold = optional_string(body, "hold")) {
          // In a rule an empty name means no hold, so it is refused here instead of being silently
          // ignored.
          if (hold->empty()) throw HttpError(400, "'hold' must name the hold");
          rule.hold = *hold;
        }
        // Presence counts, not size: "stallMs": 0 passes this check because the optional holds a
        // value.
        if (!rule.status && !rule.drop_after_bytes && !rule.drop_request_after_bytes && !rule.stall_ms &&
            rule.hold.empty())
          throw HttpError(
              400, "A fault needs 'status', 'dropAfterBytes', 'dropRequestAfterBytes', 'stallMs' or 'hold'");
        if (body.contains("rate")) {
          // The share is spread by counting: at 0.25 the 4th, 8th and 12th matching requests are
          // hit. At 0 the rule could never hit.
          if (!body["rate"].is_number() || body["rate"].get<double>() <= 0 || body["rate"].get<double>() > 1)
            throw HttpError(400, "'rate' must be a number above 0 and at most 1");
          rule.rate = body["rate"].get<double>();
        }
        if (auto skip = optional_integer(body, "skip")) {
          // Skipped requests come off the count before the rate applies: with a skip of 2 and no
          // rate, the third match is the first hit.
          if (*skip < 0) throw HttpError(400, "'skip' must not be negative");
          rule.skip = static_cast<std::uint64_t>(*skip);
        }
        // A rule with a rate stays until cleared, and a hold until released, unless given a number of hits.
        const bool lasting = body.contains("rate") || !rule.hold.empty();
        // A plain {"path", "status"} rule gets 1 and goes after one hit. With a rate or hold the
        // default is 0, which `FaultControl` never counts down; a rate with "times": 3 ends after
        // its third hit.
        rule.times = static_cast<int>(optional_integer(body, "times").value_or(lasting ? 0 : 1));
        if (rule.times < 0 || (rule.times == 0 && !lasting))
          throw HttpError(400, "'times' must be at least 1");
        ctx.faults.add(std::move(rule));
        call.res.status = 204;
      },
      open);

  router.del(
      "/__test/faults",
      [&ctx](Call& call) {
        ctx.faults.clear();
        call.res.status = 204;
      },
      open);

  router.get(
      "/__test/holds/{name}",
      [&ctx](Call& call) {
        // A count of 0 means the hold is open but nobody has reached it yet, so a test can poll
        // until it rises; 404 means no such hold is open.
        auto held = ctx.faults.held(call.param("name"));
        if (!held) throw HttpError(404, "No hold of that name");
        reply_json(call.res, 200, {{"held", *held}});
      },
      open);

  router.post(
      "/__test/holds/{name}/release",
      [&ctx](Call& call) {
        // This request cannot be caught by a rule itself, because paths under "/__test/" are
        // exempt. Once released, the name gives 404 until a new fault opens it again.
        auto went = ctx.faults.release(call.param("name"));
        if (!went) throw HttpError(404, "No hold of that name");
        reply_json(call.res, 200, {{"released", *went}});
      },
      open);

  router.post(
      "/__test/notifications",
      [&ctx](Call& call) {
        Json body = call.json();
        Account account = account_by_email(ctx, required_string(body, "email"));
        // The address only selects the account; what remains of the body is the notification.
        body.erase("email");
        reply_json(call.res, 201, ctx.notifications.raise(account.id, body));
      },
      open);

  router.post(
      "/__test/update-feed",
      [&ctx](Call& call) {
        Json body = call.json();
        // The default date comes from the service clock, so it includes any advance made through
        // the clock route.
        ctx.update_feed.publish({required_string(body, "version"),
                                 optional_string(body, "notes").value_or(""),
                                 optional_string(body, "pub_date").value_or(iso8601_utc(ctx.clock.now_ms())),
                                 required_string(body, "url"), required_string(body, "signature")});
        reply_json(call.res, 200, ctx.update_feed.feed());
      },
      open);

  register_gallery_fixture_routes(router, ctx);
}

}  // namespace pelgo::service
