#pragma once
// Short-lived download addresses for the studio's own downloads:
//   GET  /bookings/{id}/extra-deliverable-invoices/{invoiceId}/download-urls
//        → {files: [{url, file_name}]}: the booking's extra-deliverable files, each through
//          an address that records the download into the gallery's download activity.
//   POST /bookings/{id}/albums/{albumId}/download-urls {storage_keys (1 to 100)}
//        → {urls: [{storage_key, presigned_url}], rejected_keys}: presigned GETs of the
//          booking's gallery files; keys that are not the booking's are rejected.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

void register_download_address_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
