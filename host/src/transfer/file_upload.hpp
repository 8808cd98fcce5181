#pragma once
// Whole-file and byte-range PUT uploads to presigned storage addresses.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "transfer/http_client.hpp"
#include "transfer/upload_result.hpp"

namespace pelgo::transfer {

// The process-wide upload client: 30 s to connect, 120 s read time-out, idle connections
// closed after 90 s, no overall limit.
const ClientSettings& upload_client();

struct PutRequest {
  std::string url;
  std::filesystem::path file;
  std::string file_id;
  std::string content_type;
};

// Streams the whole file; local file failures throw CommandError, transfer failures are results.
UploadResult upload_file(const ClientSettings& client, const PutRequest& request);
// Sends `length` bytes from `offset` and reports the storage's entity tag.
UploadResult upload_file_part(const ClientSettings& client, const PutRequest& request, std::uint64_t offset,
                              std::uint64_t length);

// The usable entity tag of an "etag" header value: visible ASCII or tabs only, quotes trimmed.
std::optional<std::string> usable_etag(const std::optional<std::string>& header);

}  // namespace pelgo::transfer
