/*
 * Hands out addresses that work for fifteen minutes and serves one kind of them.
 * extra_deliverable_urls checks the booking and invoice, then signs a "/downloads" address for
 * each extra file; recorded_download checks that signature, streams the file and records the
 * download. album_urls instead signs the stored objects directly, so its downloads do not pass
 * through recorded_download. Signing and checking must build the same text, which is why both use
 * download_resource.
 */
#include "galleries/download_addresses.hpp"

#include <cctype>
#include <set>

#include "bookings/booking_access.hpp"
#include "galleries/galleries_store.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "objects/capabilities.hpp"
#include "objects/content_types.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"
#include "objects/routes.hpp"
#include "objects/storage_errors.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

constexpr std::int64_t kDownloadSeconds = 15 * 60;
// The error text in album_urls spells out the 100, so change both together.
constexpr std::size_t kMaxAlbumKeys = 100;

// Who fetches is part of what is signed, so the address records the e-mail it was made for.
std::string download_resource(const std::string& gallery_id, const std::string& file_id,
                              const std::string& email) {
  return "download:" + gallery_id + ":" + file_id + ":" + email;
}

std::string url_encoded(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The exported version is served when there is one, otherwise the file itself. recorded_download
// looks up the object by this key.
std::string stored_key(const GalleryFileRecord& f) { return f.export_storage_key.value_or(f.storage_key); }

void extra_deliverable_urls(Call& call, Context& ctx) {
  const std::string& booking_id = call.param("id");
  const std::string& invoice_id = call.param("invoiceId");
  reach_booking(ctx.db, call.principal().user_id, booking_id, kOwnerOnly);  // the studio's own bookings only
  // The id's form is tested before the query, and an invoice of another booking gets the same 404
  // as one that does not exist. The invoice only opens the door: the files listed below are the
  // extra files of the whole booking.
  if (!is_record_id(invoice_id) ||
      !ctx.db.query_one("SELECT 1 FROM booking_extra_invoices WHERE id = ? AND booking_id = ?",
                        {invoice_id, booking_id}))
    throw HttpError(404, "Invoice not found");
  const std::string& email = call.principal().email;
  Json files = Json::array();
  for (const auto& g : ctx.galleries.galleries_of_booking(booking_id)) {
    for (const auto& f : ctx.galleries.files(g.id, FileKind::Extra)) {
      const std::string path = "/downloads/" + g.id + "/" + f.id;
      std::string url =
          capability_address(ctx, path, "GET", download_resource(g.id, f.id, email), kDownloadSeconds);
      // The e-mail travels in the open because recorded_download needs it to rebuild the signed
      // text. Changing it in the address changes that text, so the signature no longer fits.
      url += "&who=" + url_encoded(email);
      files.push_back({{"url", url}, {"file_name", f.file_name}});
    }
  }
  reply_json(call.res, 200, {{"files", files}});
}

void recorded_download(Call& call, Context& ctx) {
  const std::string& gallery_id = call.param("galleryId");
  const std::string& file_id = call.param("fileId");
  const std::string who = call.query("who").value_or("");
  set_sandbox_headers(call.res);
  // The signature is checked before the file is looked up, so a request without a valid one learns
  // nothing about which ids exist.
  if (!authorise_presigned(call, ctx, "GET", download_resource(gallery_id, file_id, who))) return;
  auto file = ctx.galleries.file_in_gallery(gallery_id, file_id);
  // A missing record and a missing object both leave info empty and get the same answer.
  auto info = file ? ctx.objects.stat(stored_key(*file)) : std::nullopt;
  if (!info) return reply_storage_error(call.res, {404, "NoSuchKey", "The specified key does not exist"});
  stream_object(call.req, call.res, *info);
  // A resumed transfer asks for the rest with a Range from past the start; count the download once.
  const bool from_start = call.req.ranges.empty() || call.req.ranges.front().first <= 0;
  // A plain request or a Range from byte 0 is recorded; a Range from byte 500000 is taken as the
  // rest of an earlier download.
  if (from_start) ctx.galleries.record_download(gallery_id, {who, "file", {file_id}, ctx.clock.now_ms()});
}

void album_urls(Call& call, Context& ctx) {
  const std::string& booking_id = call.param("id");
  const std::string& album_id = call.param("albumId");
  const BookingAccess access =
      reach_booking(ctx.db, call.principal().user_id, booking_id, holding("canViewGallery"));
  // The album id is checked for its length only. What may be signed is decided by the booking's
  // galleries below.
  if (album_id.empty() || album_id.size() > 64) throw HttpError(404, "Album not found");
  const Json body = call.json();
  auto keys = body.find("storage_keys");
  if (keys == body.end() || !keys->is_array() || keys->empty() || keys->size() > kMaxAlbumKeys)
    throw HttpError(400, "'storage_keys' must be a list of 1 to 100 storage keys", "",
                    {{"max", kMaxAlbumKeys}});
  // Collects the file, proof and export keys of the galleries this caller may see. A key is signed
  // only if it is in this set, so one from a hidden gallery is treated just like an unknown one.
  std::set<std::string> own;
  for (const auto& g : ctx.galleries.galleries_of_booking(booking_id)) {
    if (!access.sees_gallery(g.id)) continue;
    for (FileKind kind : {FileKind::Proof, FileKind::Edited, FileKind::Extra})
      for (const auto& f : ctx.galleries.files(g.id, kind))
        for (const auto& k : {std::optional(f.storage_key), f.proof_storage_key, f.export_storage_key})
          if (k) own.insert(*k);
  }
  Json urls = Json::array(), rejected = Json::array();
  for (const auto& k : *keys) {
    if (!k.is_string()) throw HttpError(400, "'storage_keys' must hold strings");
    const std::string key = k.get<std::string>();
    // An unknown key does not fail the request: three keys with one unknown give two addresses and
    // one rejected key. A value that is not a string does fail it.
    if (own.count(key) == 0) {
      rejected.push_back(key);
      continue;
    }
    urls.push_back({{"storage_key", key},
                    {"presigned_url", ctx.base_url() + ctx.presigned.sign("GET", key, kDownloadSeconds)}});
  }
  reply_json(call.res, 200, {{"urls", urls}, {"rejected_keys", rejected}});
}

}  // namespace

void register_download_address_routes(Router& router, Context& ctx) {
  router.get("/bookings/{id}/extra-deliverable-invoices/{invoiceId}/download-urls",
             [&ctx](Call& call) { extra_deliverable_urls(call, ctx); });
  router.post("/bookings/{id}/albums/{albumId}/download-urls", [&ctx](Call& call) { album_urls(call, ctx); });
  // Public because the address is opened without signing in; the signature it carries is what
  // recorded_download checks.
  router.get("/downloads/{galleryId}/{fileId}", [&ctx](Call& call) { recorded_download(call, ctx); },
             {.access = Access::Public});
}

}  // namespace pelgo::service
