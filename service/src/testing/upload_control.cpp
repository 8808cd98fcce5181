/*
 * Registers one POST route that takes up to four optional whole numbers from a JSON body,
 * range-checks them, stores them in the UploadSettings passed in and answers with the values now
 * in force. The handler keeps a reference to those settings, so they have to outlive the router.
 */
#include "testing/upload_control.hpp"

#include "http/json_fields.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service {
namespace {

Json settings_json(const UploadSettings& s) {
  return {{"addressSeconds", s.address_seconds.load()},
          {"multipartThresholdBytes", s.multipart_threshold_bytes.load()},
          {"partSizeBytes", s.part_size_bytes.load()},
          {"tusThresholdBytes", s.tus_threshold_bytes.load()}};
}

// An empty result means there is nothing to set, so the handler leaves that setting alone. With a
// max of 10, 1 and 10 pass while 0 and 11 answer 400.
std::optional<std::int64_t> positive(const Json& body, const char* key, std::int64_t max) {
  auto v = fields::optional_integer(body, key);
  if (v && (*v < 1 || *v > max))
    throw HttpError(400, std::string("'") + key + "' must be 1 to " + std::to_string(max));
  return v;
}

}  // namespace

void register_upload_control_routes(Router& router, UploadSettings& settings) {
  router.post("/__test/upload-settings",
              [&settings](Call& call) {
                Json body = call.json();
                constexpr std::int64_t kBytes = std::int64_t{1} << 50;
                // All values are checked before any is set.
                auto seconds = positive(body, "addressSeconds", kMaxPresignSeconds);
                auto threshold = positive(body, "multipartThresholdBytes", kBytes);
                // The limit is 5 * 2^30 = 5368709120 bytes, which needs the 64-bit operand because
                // it does not fit in 32 bits.
                auto part = positive(body, "partSizeBytes", std::int64_t{5} << 30);
                auto tus = positive(body, "tusThresholdBytes", kBytes);
                if (seconds) settings.address_seconds = *seconds;
                if (threshold) settings.multipart_threshold_bytes = static_cast<std::uint64_t>(*threshold);
                if (part) settings.part_size_bytes = static_cast<std::uint64_t>(*part);
                if (tus) settings.tus_threshold_bytes = static_cast<std::uint64_t>(*tus);
                reply_json(call.res, 200, settings_json(settings));
              },
              {.access = Access::Public});
}

}  // namespace pelgo::service
