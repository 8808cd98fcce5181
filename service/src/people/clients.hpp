#pragma once
// The studio's clients: create, list (search and paging), detail, edit, delete, and the
// bookings of one client. A client belongs to one studio; another studio's client is
// unknown (404) to every path.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

struct ClientDraft {
  std::string name;
  std::optional<std::string> email, phone, instagram_handle;
};

// Checks the draft (400 naming the field) and stores it; answers the new id.
std::string create_client(Context& ctx, const std::string& owner_id, const ClientDraft& draft);
// Reads and checks `name`, `email`, `phone` and `instagramHandle` of a body.
ClientDraft read_client_draft(const Json& body);
// The client as the interface reads it, or nothing when `owner_id` does not own it.
std::optional<Json> client_json(Database& db, const std::string& owner_id, const std::string& client_id);

void register_client_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
