#pragma once
// Drives many requests from one thread with a bound on how many are in flight, so the caller's
// counters and events need no locks.
#include <cstddef>
#include <functional>

#include "transfer/http_client.hpp"

namespace pelgo::transfer {

// Runs items 0..count-1 in order, at most `limit` transfers at once. start(i) returns the
// item's request (owned by the caller, alive until done(i)) or nullptr when the item ended
// without one. done(i) runs on this thread in finishing order, after the request's outcome
// was recorded.
void run_transfers(std::size_t count, std::size_t limit, const std::function<Exchange*(std::size_t)>& start,
                   const std::function<void(std::size_t)>& done);

}  // namespace pelgo::transfer
