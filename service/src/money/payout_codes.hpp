#pragma once
// One-time codes that confirm a change of the payout destination: six digits e-mailed to the
// studio owner, valid for 10 minutes, at most 5 tries, stored only as a keyed hash.
#include <string>

#include "http/http_error.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Outbox;

// Issues a new code, e-mails it, and answers the refusal that asks for it
// (403 "PAYOUT_OTP_REQUIRED" with `emailHint`).
HttpError payout_code_required(Context& ctx, Outbox& outbox, const std::string& owner_id);
// Spends the code; throws 400 "PAYOUT_OTP_INVALID" when it is wrong, expired or used up.
void use_payout_code(Context& ctx, const std::string& owner_id, const std::string& typed);

// POST "/money/payment-settings/payout-otp": a new code, answering {emailHint}.
void register_payout_code_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
