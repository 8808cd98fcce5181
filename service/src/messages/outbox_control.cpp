/*
 * Registers a public GET route that answers the outbox's messages through Outbox::list, after
 * turning an optional e-mail address into the owner id that list expects.
 */
#include "messages/outbox_control.hpp"

#include "people/accounts.hpp"
#include "core/context.hpp"
#include "messages/outbox.hpp"

namespace pelgo::service {

void register_outbox_control_routes(Router& router, Context& ctx, Outbox& outbox) {
  router.get("/__test/outbox",
             [&ctx, &outbox](Call& call) {
               // Stays empty without an email parameter, which makes list answer the messages of
               // all owners.
               std::string owner;
               if (auto email = call.query("email")) {
                 auto account = ctx.accounts.find_by_email(*email);
                 if (!account) throw HttpError(404, "No account with that e-mail address");
                 owner = account->id;
               }
               reply_json(call.res, 200, {{"messages", outbox.list(owner)}});
             },
             {Access::Public});
}

}  // namespace pelgo::service
