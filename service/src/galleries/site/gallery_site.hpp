#pragma once
// The client gallery site, served by the stand-in at the gallery-site address:
//   GET  /b/{code}                         the booking's first gallery (JSON to Accept: application/json)
//   GET  /b/{code}/events/{galleryId}      one gallery; "?mode=extra" shows the extra deliverables
//   POST /b/{code}/events/{galleryId}/{action}   state, pick, like, comment, submit, download (JSON)
// and with test control, POST /__test/gallery-actions {code, galleryId, action, …} runs the
// same actions as a browser would. See galleries/site/client_actions.hpp for the rules.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_gallery_site(Router& router, Context& ctx);

}  // namespace pelgo::service
