#pragma once
// The upload rows' tunables: how long a presigned address lives, where files switch to
// multipart uploads and with what part size, and where videos switch to tus. Read from the
// service options at start; test control may change them while the service runs.
#include <atomic>
#include <cstdint>

#include "pelgo_service/server.hpp"

namespace pelgo::service {

struct UploadSettings {
  explicit UploadSettings(const Options& o)
      : address_seconds(o.upload_address_seconds),
        multipart_threshold_bytes(o.multipart_threshold_bytes),
        part_size_bytes(o.multipart_part_size_bytes),
        tus_threshold_bytes(o.tus_threshold_bytes) {}

  std::atomic<std::int64_t> address_seconds;
  std::atomic<std::uint64_t> multipart_threshold_bytes;
  std::atomic<std::uint64_t> part_size_bytes;
  std::atomic<std::uint64_t> tus_threshold_bytes;
};

}  // namespace pelgo::service
