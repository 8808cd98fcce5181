#pragma once
// The browser side of sign-in: "/auth/google/start" and "/auth/apple/start" show a small
// form for a local studio account (name and e-mail); submitting it ends on a page that
// opens "<redirect_scheme>://auth?code=…" so the program can exchange the code.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_sign_in_pages(Router& router, Context& ctx);

}  // namespace pelgo::service
