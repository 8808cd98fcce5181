/*
 * Creates the tables a booking is spread over: one row in bookings for its terms and totals, and
 * child tables for sold lines, quote lines, installments, payments, extra invoices, team members
 * and photo picks. The child tables refer to bookings(id) with ON DELETE CASCADE, so that deleting
 * a booking takes its details along. Registering the routes runs the migration.
 */
#include "api/bookings.hpp"

#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The CREATE statements have no IF NOT EXISTS, so the list can run once per database, and an edit
// to it does not reach a database that already has the tables. The tables refer to users, clients
// and team_invites, which are created elsewhere: SQLite accepts a reference to a table that is not
// there yet, but with foreign keys enforced a row pointing at one needs it to exist.
void migrate(Database& db) {
  // booking_code is unique across all studios, not per owner. client_id has no delete action, so
  // with foreign keys enforced a client who still has bookings cannot be deleted, while lead_id is
  // plain text that nothing checks. Sold and quote lines are keyed by booking and position, so two
  // lines of one booking cannot share a position; installments have their own id and no such
  // limit. A team member appears at most once per booking, and booking_moments holds at most one
  // row per booking. The list columns default to '[]', which parses as an empty JSON array.
  db.migrate({"bookings",
              {"CREATE TABLE bookings (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
               "booking_code TEXT NOT NULL UNIQUE, client_id TEXT REFERENCES clients(id), lead_id TEXT, "
               "title TEXT NOT NULL DEFAULT '', event_title TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'active', "
               "cancelled_from_status TEXT, booking_type TEXT NOT NULL DEFAULT 'shoot', "
               "workflow_mode TEXT NOT NULL DEFAULT 'photo_selection', payment_mode TEXT NOT NULL DEFAULT 'pay_now', "
               "is_standalone INTEGER NOT NULL DEFAULT 0, event_date TEXT, event_end_date TEXT, event_time TEXT, "
               "event_end_time TEXT, event_hours REAL, is_all_day INTEGER NOT NULL DEFAULT 0, event_location TEXT, "
               "headcount INTEGER, calendar_id TEXT, reminder_offsets_minutes TEXT, delivery_date TEXT, service_name TEXT, "
               "base_price REAL NOT NULL DEFAULT 0, location_fee REAL NOT NULL DEFAULT 0, total_amount REAL NOT NULL DEFAULT 0, "
               "deposit_percent REAL, deposit_amount REAL NOT NULL DEFAULT 0, discount_percent REAL, discount_amount REAL, "
               "vat_rate REAL, vat_amount REAL, tax_label TEXT, amount_paid REAL NOT NULL DEFAULT 0, payment_due_date TEXT, "
               "invoice_number INTEGER, invoice_shared_at INTEGER, custom_note TEXT, created_at INTEGER NOT NULL, "
               "updated_at INTEGER NOT NULL)",
               "CREATE INDEX bookings_owner ON bookings(owner_id, event_date)",
               "CREATE INDEX bookings_client ON bookings(client_id)",
               // What was sold, each line with the name and price it had when sold.
               "CREATE TABLE booking_services (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
               "position INTEGER NOT NULL, service_id TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', "
               "base_price REAL NOT NULL DEFAULT 0, quantity REAL NOT NULL DEFAULT 1, PRIMARY KEY (booking_id, position))",
               "CREATE TABLE booking_add_ons (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
               "position INTEGER NOT NULL, add_on_id TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', "
               "price REAL NOT NULL DEFAULT 0, quantity REAL NOT NULL DEFAULT 1, PRIMARY KEY (booking_id, position))",
               "CREATE TABLE booking_quote_lines (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
               "position INTEGER NOT NULL, rule_type TEXT NOT NULL, label TEXT NOT NULL, quantity REAL NOT NULL, "
               "unit_amount REAL NOT NULL, amount REAL NOT NULL, rule_text TEXT, PRIMARY KEY (booking_id, position))",
               "CREATE TABLE booking_installments (id TEXT PRIMARY KEY, "
               "booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
               "label TEXT NOT NULL, percent REAL NOT NULL, due_on TEXT NOT NULL, due_date TEXT)",
               "CREATE TABLE booking_payments (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
               "ON DELETE CASCADE, type TEXT NOT NULL, amount REAL NOT NULL, method TEXT NOT NULL, note TEXT, "
               "recorded_at INTEGER NOT NULL)",
               "CREATE TABLE booking_extra_invoices (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
               "ON DELETE CASCADE, label TEXT NOT NULL DEFAULT 'Extra deliverables', price REAL NOT NULL DEFAULT 0, "
               "paid INTEGER NOT NULL DEFAULT 0, paid_at INTEGER, method TEXT, note TEXT, created_at INTEGER NOT NULL)",
               // Team members working a booking of the studio that invited them.
               "CREATE TABLE booking_members (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
               "ON DELETE CASCADE, team_member_id TEXT NOT NULL REFERENCES team_invites(id) ON DELETE CASCADE, "
               "permissions TEXT NOT NULL, allowed_event_ids TEXT NOT NULL DEFAULT '[]', created_at INTEGER NOT NULL, "
               "UNIQUE (booking_id, team_member_id))",
               "CREATE INDEX booking_members_member ON booking_members(team_member_id)",
               // Photobook picks of the client.
               "CREATE TABLE booking_moments (booking_id TEXT PRIMARY KEY REFERENCES bookings(id) ON DELETE CASCADE, "
               "status TEXT NOT NULL DEFAULT 'open', photo_limit INTEGER NOT NULL, photo_ids TEXT NOT NULL DEFAULT '[]', "
               "event_ids TEXT NOT NULL DEFAULT '[]', title TEXT, invited_at INTEGER, submitted_at INTEGER)"}});
}

}  // namespace

// Must run before anything queries these tables, such as reach_booking, which reads bookings and
// booking_members.
void register_booking_routes(Router& router, Context& ctx) {
  migrate(ctx.db);
  (void)router;
}

}  // namespace pelgo::service
