#pragma once
// The client's side of paying on the gallery site: the booking page with its invoice card
// ("/b/{code}" once the invoice is shared), the checkout ("/b/{code}/pay") and its payments;
// with "?invoice={id}" both are about one of the booking's extra-deliverables invoices.
// Card payments go through the simulated card provider and are recorded at once, as a real
// card payment would be (installments, receipts, buckets, the studio's live notification); a
// bank transfer is recorded as the client's report, which the studio confirms by marking the
// payment received when the money arrives. No real money moves anywhere.
#include <optional>
#include <string>

#include "galleries/galleries_store.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

// The booking page, or nothing while the booking has no shared invoice. With `extra_invoice_id`
// it opens on that extra-deliverables invoice (a notice when the booking has none by that id).
std::optional<std::string> render_booking_page(
    Context& ctx, const BookingRef& booking, const std::string& nonce,
    const std::optional<std::string>& extra_invoice_id = std::nullopt);
// The booking's invoice for the JSON form of "/b/{code}", or null while it is not shared.
Json client_invoice_json(Context& ctx, const BookingRef& booking);

void register_client_payment_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
