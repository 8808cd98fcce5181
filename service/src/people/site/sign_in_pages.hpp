#pragma once
// The browser side of sign-in: "/auth/google/start" and "/auth/apple/start" show a small
// form for a local studio account; submitting it ends on a page that opens
// "<redirect_scheme>://auth?code=…&state=…" so the program can check the state it started
// with and exchange the code. A service run by the program signs in (name and e-mail) only
// with the program's launch key; a standalone one asks for the account's password.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_sign_in_pages(Router& router, Context& ctx);

}  // namespace pelgo::service
