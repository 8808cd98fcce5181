#pragma once
// Expenses (studio overhead or a booking's cost) and their categories. An expense a team
// member logged for the studio belongs to the studio and names who logged it.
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
// The draft of a request body; `base` supplies what a PATCH (`partial`) leaves out. 400 for a
// missing or bad field.
ExpenseDraft read_expense_draft(const Json& body, const ExpenseDraft& base, bool partial);
// The draft of a stored expense as `list_expenses` answers it.
ExpenseDraft expense_draft_of(const Json& expense);
// Stores an expense of the owner, logged by `logged_by` (a team member) or by the owner; answers
// it as the interface reads it. 404 for a booking or category the owner does not have.
Json insert_expense(Context& ctx, const std::string& owner_id, const ExpenseDraft& draft,
                    const std::optional<std::string>& logged_by = std::nullopt);
// Replaces the stored fields of the owner's expense `id` with `draft` (same checks as insert).
Json update_expense(Context& ctx, const std::string& owner_id, const std::string& id,
                    const ExpenseDraft& draft);
// Deletes the owner's expense `id`; only one `logged_by` logged when given.
void remove_expense(Database& db, const std::string& owner_id, const std::string& id,
                    const std::optional<std::string>& logged_by = std::nullopt);
// The owner's expenses [{id, title, amount, occurred_on, note, scope, booking_id, booking_label,
// category_id, logged_by, logged_by_name}], oldest first; only those `logged_by` logged when given.
Json list_expenses(Database& db, const std::string& owner_id,
                   const std::optional<std::string>& logged_by = std::nullopt);
// [{id, name, color, usage_count}] by name.
Json list_categories(Database& db, const std::string& owner_id);

void register_money_expense_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
