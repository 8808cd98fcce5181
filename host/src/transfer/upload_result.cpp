/*
 * Turns upload results and failed responses into JSON and error text, and screens header values
 * byte by byte.
 */
#include "transfer/upload_result.hpp"

#include "transfer/http_status.hpp"
#include "base/utf8.hpp"

namespace pelgo::transfer {

Json to_json(const UploadResult& result, bool with_etag) {
  Json out = Json::object();
  out["file_id"] = result.file_id;
  out["success"] = result.success;
  if (with_etag) out["etag"] = result.etag ? Json(*result.etag) : Json(nullptr);
  out["error"] = result.error ? Json(*result.error) : Json(nullptr);
  return out;
}

std::string status_and_body(Exchange& exchange) {
  return status_text(exchange.status()) + ": " + utf8::lossy(exchange.body());
}

bool is_valid_header_value(std::string_view value) {
  // Unsigned, because a signed char would make bytes from 0x80 on negative and fail them as
  // control characters.
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

}  // namespace pelgo::transfer
