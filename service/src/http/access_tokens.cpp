/*
 * Issues and checks signed tokens of three base64url parts, header.payload.signature. issue() and
 * verify() use the same key and compute the HMAC over the first two parts with the dot between
 * them. authenticate() takes the token out of the request header and hands it to verify(), which
 * returns the caller's identity or throws a 401.
 */
#include "http/access_tokens.hpp"

#include "core/crypto.hpp"

namespace pelgo::service {
namespace {
const std::string kHeader = crypto::base64url(R"({"alg":"HS256","typ":"JWT"})");

// An absent claim passes because verify() reads it with a default of "". A null or a number must
// be refused here: reading it as a string would throw a JSON type error outside the try block.
bool string_or_absent(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_string();
}
}  // namespace

std::string AccessTokens::issue(const AccessClaims& claims) const {
  std::int64_t now = clock_.now_seconds();
  Json payload{{"sub", claims.user_id},   {"iat", now},           {"exp", now + ttl_}, {"name", claims.name},
               {"studio", claims.studio}, {"email", claims.email}};
  // The signature covers the encoded text, so verify() can check it against the received
  // characters without serialising any JSON again.
  std::string signing_input = kHeader + "." + crypto::base64url(payload.dump());
  return signing_input + "." + crypto::base64url(crypto::hmac_sha256(key_, signing_input));
}

Principal AccessTokens::verify(std::string_view token) const {
  const HttpError invalid(401, "Invalid access token");
  auto first = token.find('.');
  // A missing first dot is passed on as npos, so the one test below refuses tokens with no dot and
  // with a single dot.
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos) throw invalid;
  std::string_view signing_input = token.substr(0, second);
  Json header, payload;
  try {
    // The signature is checked before anything in the token is trusted, and only our
    // own algorithm is accepted.
    if (!crypto::equal_constant_time(crypto::base64url_decode(token.substr(second + 1)),
                                     crypto::hmac_sha256(key_, signing_input)))
      throw invalid;
    header = Json::parse(crypto::base64url_decode(token.substr(0, first)));
    // For "aaa.bb.c" the dots are at 3 and 6, so the payload is 6 - 3 - 1 = 2 characters from
    // position 4.
    payload = Json::parse(crypto::base64url_decode(token.substr(first + 1, second - first - 1)));
  } catch (const HttpError&) {
    // HttpError is itself a std::exception, so this clause must come first to keep its status and
    // message.
    throw;
  } catch (const std::exception&) {
    throw invalid;
  }
  // Even a correctly signed token is refused unless every claim read below has its type.
  if (!header.is_object() || header.value("alg", Json()) != "HS256" || !payload.is_object() ||
      !payload.contains("exp") || !payload["exp"].is_number_integer() || !payload.contains("sub") ||
      !payload["sub"].is_string() || !string_or_absent(payload, "email") ||
      !string_or_absent(payload, "name"))
    throw invalid;
  // The leeway is taken from now: adding it to a client's `exp` could overflow.
  if (payload["exp"].get<std::int64_t>() <= clock_.now_seconds() - kLeewaySeconds)
    throw HttpError(401, "Access token expired");
  // An `exp` of 1000 gets here while the clock reads up to 1059 and is refused as expired from
  // 1060.
  return {payload["sub"].get<std::string>(), payload.value("email", ""), payload.value("name", "")};
}

Principal AccessTokens::authenticate(const httplib::Request& req) const {
  const std::string header = req.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
    throw HttpError(401, "Authentication required");
  return verify(std::string_view(header).substr(scheme.size()));
}

}  // namespace pelgo::service
