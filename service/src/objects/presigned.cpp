/*
 * Signs storage addresses and checks them later without keeping a record of those handed out. The
 * expiry travels in the query and is covered by the signature, so `check` recomputes the HMAC and
 * compares. `sign` and `check` must see the same unencoded key and the same expiry text, or the
 * signatures differ.
 */
#include "objects/presigned.hpp"

#include <httplib.h>

#include <charconv>

#include "core/crypto.hpp"
#include "http/http_error.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service {

std::int64_t requested_lifetime(const nlohmann::json& body, std::int64_t fallback) {
  const std::int64_t seconds = fields::optional_integer(body, "expiresIn").value_or(fallback);
  // The range also applies to `fallback`, so a default of 0 would answer 400 too.
  if (seconds < 1 || seconds > kMaxPresignSeconds)
    throw HttpError(400, "'expiresIn' must be 1 to " + std::to_string(kMaxPresignSeconds) + " seconds");
  return seconds;
}

std::string PresignedAddresses::signature(const std::string& method, const std::string& key,
                                          const std::string& expires) const {
  // The newlines keep neighbouring parts apart: key "x1" with expiry "23" signs differently from
  // key "x12" with "3".
  return crypto::hex(crypto::hmac_sha256(key_, method + "\n" + key + "\n" + expires));
}

std::string PresignedAddresses::sign(const std::string& method, const std::string& key,
                                     std::int64_t ttl_seconds) const {
  std::string expires = std::to_string(clock_.now_seconds() + ttl_seconds);
  std::string path = "/storage/";
  // Each segment is encoded; the slashes between them stay.
  std::size_t start = 0;
  // `<=` lets a trailing slash survive: for "a/" the second round starts at 2, the key's size, and
  // adds "/" with an empty segment.
  while (start <= key.size()) {
    std::size_t end = key.find('/', start);
    if (end == std::string::npos) end = key.size();
    if (start > 0) path += "/";
    path += httplib::detail::encode_query_param(key.substr(start, end - start));
    start = end + 1;
  }
  return path + "?X-Pelgo-Expires=" + expires + "&X-Pelgo-Signature=" + signature(method, key, expires);
}

PresignCheck PresignedAddresses::check(const std::string& method, const std::string& key,
                                       const std::string& expires, const std::string& given) const {
  // The signature is compared first, so the expiry is parsed only once it is known to be the
  // signed text.
  if (!crypto::equal_constant_time(given, signature(method, key, expires))) return PresignCheck::BadSignature;
  std::int64_t at = 0;
  auto [end, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), at);
  if (ec != std::errc() || end != expires.data() + expires.size()) return PresignCheck::BadSignature;
  // The expiry second itself is already too late: signed at 100 for 1 second, the address works at
  // 100 and is expired at 101.
  return at <= clock_.now_seconds() ? PresignCheck::Expired : PresignCheck::Valid;
}

}  // namespace pelgo::service
