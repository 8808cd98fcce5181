#pragma once
// Ceilings on what one upload may bring in and the disk space it must leave free. Each
// failure is a StorageError: 413 EntityTooLarge, 507 InsufficientStorage.
#include <httplib.h>

#include <cstdint>
#include <optional>

#include "pelgo_service/server.hpp"

namespace pelgo::service {

// Unfinished uploads untouched this long are removed when the next upload begins.
inline constexpr std::int64_t kStaleUploadMs = 24ll * 3600 * 1000;

// The request's Content-Length, when it names one.
std::optional<std::uint64_t> declared_length(const httplib::Request& req);

void require_within(std::uint64_t size, std::uint64_t max);

// Refuses when storing `bytes` more would leave less than the configured reserve free on
// the data directory's file system.
void require_free_space(const Options& options, std::uint64_t bytes);

// Both checks for a body about to be read: its declared length against `max`, and room for it.
void admit_body(const Options& options, const httplib::Request& req, std::uint64_t max);

}  // namespace pelgo::service
