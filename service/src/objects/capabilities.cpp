/*
 * Makes an absolute capability address by signing the method and resource, then moving only the
 * query of the signed path onto the caller's own path.
 */
#include "objects/capabilities.hpp"

#include "core/context.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service {

std::string capability_address(Context& ctx, const std::string& path, const std::string& method,
                               const std::string& resource, std::int64_t ttl_seconds) {
  const std::string signed_path = ctx.presigned.sign(method, resource, ttl_seconds);
  return ctx.base_url() + path + signed_path.substr(signed_path.find('?'));
}

}  // namespace pelgo::service
