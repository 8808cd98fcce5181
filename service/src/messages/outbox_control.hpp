#pragma once
// Test control over the outbox: GET /__test/outbox (`email`: one studio's messages) answers
// {messages} with recipients and attachments (name, type, size, stored path).
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class Outbox;

void register_outbox_control_routes(Router& router, Context& ctx, Outbox& outbox);

}  // namespace pelgo::service
