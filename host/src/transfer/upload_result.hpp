#pragma once
// The result every upload command returns, and the failure texts built from a response.
#include <optional>
#include <string>

#include "core/args.hpp"
#include "transfer/http_client.hpp"

namespace pelgo::transfer {

struct UploadResult {
  std::string file_id;
  bool success = false;
  std::optional<std::string> error;
  std::optional<std::string> etag;  // part uploads only

  static UploadResult ok(std::string file_id) {
    return {std::move(file_id), true, std::nullopt, std::nullopt};
  }
  static UploadResult failed(std::string file_id, std::string error) {
    return {std::move(file_id), false, std::move(error), std::nullopt};
  }
};

// `file_id`, `success`, `error`; with_etag adds `etag` (the part result).
Json to_json(const UploadResult& result, bool with_etag);

// "403 Forbidden: <body>" from a completed non-2xx exchange; the body is read as lossy text.
std::string status_and_body(Exchange& exchange);

// Header values may hold tabs and bytes from 0x20 on, except DEL; line breaks would forge headers.
bool is_valid_header_value(std::string_view value);

}  // namespace pelgo::transfer
