// Presigned addresses. Input: a request body JSON line (its `expiresIn`), a method line, a
// storage key line, then "<expires>\n<signature>" to check as a client would present them.
// An address just signed must check as valid; a lifetime out of range must be a 400.
#include <httplib.h>

#include "http/http_error.hpp"
#include "input_fields.hpp"
#include "objects/presigned.hpp"

using namespace pelgo::service;

namespace {

std::string query_value(const std::string& path, const std::string& name) {
  const auto at = path.find(name + "=");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 1;
  return path.substr(start, path.find('&', start) - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Clock clock;
  static const PresignedAddresses addresses("fuzzing key", clock);
  const auto [body_text, method, key, expires, signature] = pelgo::fuzz::input_fields<5>(data, size);

  addresses.check(method, key, expires, signature);

  const nlohmann::json body = nlohmann::json::parse(body_text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return 0;
  std::int64_t ttl = 0;
  try {
    ttl = requested_lifetime(body, 900);
  } catch (const HttpError& e) {
    pelgo::fuzz::require(e.status == 400);
    return 0;
  }
  const std::string path = addresses.sign(method, key, ttl);
  // The server decodes the path before routing; it must give back exactly the signed key.
  const std::string encoded = path.substr(0, path.find('?')).substr(std::string("/storage/").size());
  pelgo::fuzz::require(path.rfind("/storage/", 0) == 0 && httplib::detail::decode_url(encoded, false) == key);
  pelgo::fuzz::require(addresses.check(method, key, query_value(path, "X-Pelgo-Expires"),
                                       query_value(path, "X-Pelgo-Signature")) == PresignCheck::Valid);
  return 0;
}
