/*
 * Writes storage failures as XML and guards signed addresses. `authorise_presigned` passes the two
 * query values to the presigned check and turns each refusal into a finished 403, so a caller that
 * gets false must return without touching the response.
 */
#include "objects/storage_errors.hpp"

#include "core/context.hpp"
#include "http/router.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service {
namespace {

// Works character by character, so the "&" of an entity just written is not escaped again. Quotes
// stay as they are, which suits element text but not attribute values.
std::string escape_xml(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

}  // namespace

// `details` goes in as raw XML, so the caller escapes what it puts there; the message is escaped
// here.
void reply_storage_error(httplib::Response& res, const StorageError& error, const std::string& details) {
  res.status = error.status;
  res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + error.code +
                      "</Code><Message>" + escape_xml(error.what()) + "</Message>" + details + "</Error>",
                  "application/xml");
}

bool authorise_presigned(Call& call, Context& ctx, const std::string& method, const std::string& key) {
  auto expires = call.query("X-Pelgo-Expires"), signature = call.query("X-Pelgo-Signature");
  if (!expires || !signature) {
    reply_storage_error(call.res, {403, "AccessDenied", "Request is not signed"});
    return false;
  }
  switch (ctx.presigned.check(method, key, *expires, *signature)) {
    case PresignCheck::Valid:
      return true;
    case PresignCheck::Expired:
      // The answer carries both the expiry and the server's time, so a client can tell a late
      // request from a wrong clock.
      reply_storage_error(call.res, {403, "AccessDenied", "Request has expired"},
                          "<X-Pelgo-Expires>" + escape_xml(*expires) + "</X-Pelgo-Expires><ServerTime>" +
                              iso8601_utc(ctx.clock.now_ms()) + "</ServerTime>");
      return false;
    case PresignCheck::BadSignature:
      break;
  }
  reply_storage_error(call.res,
                      {403, "SignatureDoesNotMatch",
                       "The request signature we calculated does not match the signature you provided"});
  return false;
}

}  // namespace pelgo::service
