#pragma once
// The image host: GET "/cdn-cgi/image/width=…,quality=…,format=auto/<image address>" and
// GET "/<storage key>" for stored images, including the pre-made renditions
// "<key>.r-<name>.jpg" (images/renditions.hpp). Only images stored by this service are served;
// addresses of other hosts are refused rather than fetched.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_image_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
