#pragma once
// Set-aside buckets and the rules that fill them from each recorded payment, withdrawals
// (logged as expenses) and the movements of each bucket. The service moves the money here;
// the interface only shows it.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

struct ReceivedPaymentFacts {
  std::string owner_id;
  std::string payment_id;
  std::string booking_id;
  std::string booking_label;
  std::string client_name;
  double amount = 0;
  bool first_payment = false;  // the booking's first
};

// Credits the owner's buckets by the active rules; answers the credits made
// ([{bucket_id, rule_id, amount}]). Runs inside the caller's transaction.
Json allocate_to_buckets(Database& db, std::int64_t now_ms, const ReceivedPaymentFacts& payment);
// The owner's buckets [{id, name, color, target, balance}] and movements [{type, amount, created_at, …}].
Json list_buckets(Database& db, const std::string& owner_id);
Json list_movements(Database& db, const std::string& owner_id, const std::optional<std::string>& bucket_id);

void register_money_bucket_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
