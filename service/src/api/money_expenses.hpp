#pragma once
// Expenses (studio overhead or a booking's cost) and their categories.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

struct ExpenseDraft {
  std::string title;
  double amount = 0;
  std::string occurred_on;  // YYYY-MM-DD
  std::optional<std::string> note, booking_id, category_id;
};

void migrate_expenses(Database& db);
// Stores an expense of the owner; answers it as the interface reads it. 404 for a booking or
// category the owner does not have.
Json insert_expense(Context& ctx, const std::string& owner_id, const ExpenseDraft& draft);
// The owner's expenses [{id, title, amount, occurred_on, note, scope, booking_id, booking_label, category_id}], oldest first.
Json list_expenses(Database& db, const std::string& owner_id);
// [{id, name, color, usage_count}] by name.
Json list_categories(Database& db, const std::string& owner_id);

void register_money_expense_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
