#pragma once
// Invoices for extra deliverables of a booking: a label and a price (0 = free), marked paid
// by the studio, sent to the client with the PDF the desktop made.
#include <cstdint>
#include <optional>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Database;
class Outbox;

// The booking's extra-deliverable invoices, oldest first.
Json extra_invoices_json(Database& db, const std::string& booking_id);
// One invoice of the booking, as the list shows it; nothing for an unknown id or another booking's.
std::optional<Json> extra_invoice_json(Database& db, const std::string& booking_id,
                                       const std::string& invoice_id);

void register_extra_invoice_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
