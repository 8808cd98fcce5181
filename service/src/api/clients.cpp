/*
 * Creates the table of a studio's clients, each tied to its owner and removed with that user.
 */
#include "api/clients.hpp"

#include "api/accounts.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

void migrate(Database& db) {
  // The index orders names without regard to ASCII case, so a query sorting an owner's clients by
  // name needs COLLATE NOCASE too to benefit from it.
  db.migrate({"clients",
              {"CREATE TABLE clients (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
               "name TEXT NOT NULL, email TEXT, phone TEXT, instagram_handle TEXT, avatar_url TEXT, channel TEXT, "
               "handle TEXT, lead_id TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
               "CREATE INDEX clients_owner_name ON clients(owner_id, name COLLATE NOCASE)"}});
}

}  // namespace

void register_client_routes(Router& router, Context& ctx) {
  migrate(ctx.db);
  (void)router;
}

}  // namespace pelgo::service
