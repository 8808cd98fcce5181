#pragma once
// Answers a request with the user's live event stream: an opening comment, then each
// published frame as it comes, and a keep-alive comment whenever the line has been quiet
// for `keepalive`. Ends when the client goes away or the hub shuts down. 429 when the user
// holds as many streams as the hub allows; an open stream runs outside the worker pool.
#include <chrono>
#include <string>

#include "http/router.hpp"
#include "sse/event_hub.hpp"

namespace pelgo::service {

void open_event_stream(Call& call, EventHub& hub, const std::string& user_id,
                       std::chrono::milliseconds keepalive);

}  // namespace pelgo::service
