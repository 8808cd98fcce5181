#pragma once
// The studio's packages ("/services": shoot packages and space tiers) and add-ons
// ("/add-ons"). Bookings sell from them and keep each line's name and price as sold, so a
// later price change never rewrites an invoice.
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;

struct CatalogueItem {
  std::string id, name;
  double price = 0;  // a package's base price, an add-on's price
};

// The owner's item, or nothing (also for another studio's id).
std::optional<CatalogueItem> find_package(Database& db, const std::string& owner_id, const std::string& id);
std::optional<CatalogueItem> find_add_on(Database& db, const std::string& owner_id, const std::string& id);

void register_catalogue_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
