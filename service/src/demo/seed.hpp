#pragma once
// `pelgo-service --demo`: a believable studio in a fresh data directory, so the program
// has something to show. Does nothing when the directory already has accounts.
namespace pelgo::service {

struct Context;
void seed_demo(Context& ctx);

}  // namespace pelgo::service
