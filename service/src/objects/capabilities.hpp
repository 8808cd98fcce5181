#pragma once
// Upload addresses that are capabilities: whoever holds one may perform one method on one
// resource until it expires, with the same signature as the presigned storage addresses.
#include <cstdint>
#include <string>

namespace pelgo::service {

struct Context;

// The absolute address of `path` (no query) allowing `method` on `resource` for `ttl_seconds`;
// requests to it are checked with `authorise_presigned(call, ctx, method, resource)`.
std::string capability_address(Context& ctx, const std::string& path, const std::string& method,
                               const std::string& resource, std::int64_t ttl_seconds);

}  // namespace pelgo::service
