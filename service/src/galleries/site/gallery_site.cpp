/*
 * Serves the client gallery site: pages by GET, client actions by POST, plus a test route.
 * show_gallery handles both page routes; it turns a code into a booking page, JSON or a gallery,
 * using ClientActions to find and check the booking, page_of to gather what the page needs and the
 * render functions to draw it. An HttpError thrown on the way becomes a notice page or a JSON
 * error in reply_refusal. Action requests go straight to ClientActions::run.
 */
#include "galleries/site/gallery_site.hpp"

#include <memory>

#include "people/accounts.hpp"
#include "money/payment_settings.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "http/json_fields.hpp"
#include "galleries/music/gallery_music.hpp"
#include "galleries/music/track_choice.hpp"
#include "galleries/site/client_actions.hpp"
#include "money/site/client_payments.hpp"
#include "galleries/site/gallery_page.hpp"
#include "http/html.hpp"

namespace pelgo::service {
namespace {

// How long a page's music address plays: a visitor stays a while.
constexpr std::int64_t kMusicSeconds = 6 * 3600;

bool wants_json(const httplib::Request& req) {
  const std::string accept = req.get_header_value("Accept");
  return accept.find("application/json") != std::string::npos &&
         accept.find("text/html") == std::string::npos;
}

std::string studio_name(Context& ctx, const BookingRef& booking) {
  auto owner = ctx.accounts.find(booking.owner_id);
  if (!owner) return "Studio";
  return !owner->studio_name.empty() ? owner->studio_name : !owner->name.empty() ? owner->name : "Studio";
}

std::string gallery_title(const GalleryRecord& g) { return g.title.empty() ? "Untitled gallery" : g.title; }

GalleryPage page_of(Context& ctx, const ClientScope& s, bool extra, std::string nonce) {
  // Filled by position, so the order must follow the fields of GalleryPage; mode stays Proofs
  // unless a branch below changes it.
  GalleryPage p{s.booking, studio_name(ctx, s.booking), ctx.galleries.galleries_of_booking(s.booking.id),
                s.gallery};
  p.nonce = std::move(nonce);
  auto finals = ctx.galleries.files(s.gallery.id, FileKind::Edited);
  // Status alone does not switch to finals: a delivered gallery with no edited files still shows
  // its proofs.
  const bool delivered = s.gallery.status == "edited" || s.gallery.status == "delivered";
  if (extra) {
    p.mode = GalleryMode::Extra;
    p.files = ctx.galleries.files(s.gallery.id, FileKind::Extra);
  } else if (delivered && !finals.empty()) {
    p.mode = GalleryMode::Finals;
    p.files = std::move(finals);
  } else {
    p.files = ctx.galleries.files(s.gallery.id, FileKind::Proof);
  }
  if (auto m = music::current_gallery_music(ctx.db, s.gallery.id))
    p.music = SiteMusic{music::play_address(ctx, *m, kMusicSeconds), m->start_seconds, m->end_seconds};
  p.cover_key = s.gallery.design.cover.storage_key;
  // With no chosen cover, the first proof that is an image stands in, whatever the mode. In Proofs
  // mode p.files already holds the proofs, so they are read from the store only for Finals and
  // Extra. If all proofs are videos, the cover stays empty.
  if (!p.cover_key) {
    for (const auto& f :
         p.mode == GalleryMode::Proofs ? p.files : ctx.galleries.files(s.gallery.id, FileKind::Proof))
      if (f.media_type == "image") {
        p.cover_key = f.proof_storage_key.value_or(f.storage_key);
        break;
      }
  }
  return p;
}

// A refused page request as the client sees it.
void reply_refusal(Call& call, const HttpError& e, const std::string& nonce) {
  if (wants_json(call.req)) return reply_error(call.res, e);
  // Codes other than "unpublished" share one page, so a wrong booking code and a wrong gallery id
  // read alike; the status still comes from the error.
  const bool unpublished = e.code == "unpublished";
  reply_page(
      call.res, e.status,
      unpublished
          ? render_notice_page("This gallery isn't available",
                               "The studio hasn't published this gallery yet, or has taken it offline. "
                               "Please check back later.",
                               nonce)
          : render_notice_page("Gallery not found", "Check the link the studio sent you.", nonce),
      gallery_page_csp(nonce));
}

// An unpublished booking can get here through a shared invoice; its galleries then stay an empty
// list.
Json booking_json(Context& ctx, const BookingRef& b) {
  Json galleries = Json::array();
  if (b.published)
    for (const auto& g : ctx.galleries.galleries_of_booking(b.id))
      galleries.push_back({{"id", g.id},
                           {"title", gallery_title(g)},
                           {"status", g.status},
                           {"url", "/b/" + encode_path(b.booking_code) + "/events/" + encode_path(g.id)}});
  return {{"booking",
           {{"booking_code", b.booking_code},
            {"title", b.title},
            {"event_date", b.event_date ? Json(*b.event_date) : Json(nullptr)},
            {"client_name", b.client_name ? Json(*b.client_name) : Json(nullptr)},
            {"studio_name", studio_name(ctx, b)},
            {"require_download_pin", b.require_download_pin},
            {"galleries", galleries}}}};
}

// How the client pays the studio by hand, as the desktop prints it on the booking's invoice.
void add_payment_means(Context& ctx, const BookingRef& b, Json& booking) {
  Json manual = manual_payment_details(ctx.db, b.owner_id);
  booking["manualPayment"] = {{"bank", manual["bank"]}, {"mobileMoney", manual["mobileMoney"]}};
  // The reference points into manual, which lives to the end of the function. The key is left out
  // when the text is empty, while manualPayment is set either way.
  if (const std::string& instructions = manual["paymentInstructions"].get_ref<const std::string&>();
      !instructions.empty())
    booking["paymentInstructions"] = instructions;
}

void show_gallery(Call& call, Context& ctx, ClientActions& actions, const std::string& code,
                  const std::optional<std::string>& gallery_id) {
  // Fresh for each request: 16 random bytes as 32 hex digits, placed in both the page and its CSP
  // header.
  const std::string nonce = crypto::hex(crypto::random_bytes(16));
  try {
    if (!gallery_id) {
      BookingRef b = actions.booking(code);
      // An extra-deliverables invoice link opens the booking page on that invoice.
      if (auto invoice_id = call.query("invoice"); invoice_id && !wants_json(call.req))
        return reply_page(call.res, 200, *render_booking_page(ctx, b, nonce, invoice_id),
                          gallery_page_csp(nonce));
      // A shared invoice opens the booking page even before any gallery is published.
      Json invoice = client_invoice_json(ctx, b);
      if (!b.published && invoice.is_null())
        throw HttpError(403, "This gallery is not published", "unpublished");
      if (wants_json(call.req)) {
        Json out = booking_json(ctx, b);
        out["booking"]["invoice"] = invoice;
        add_payment_means(ctx, b, out["booking"]);
        return reply_json(call.res, 200, out);
      }
      if (auto page = render_booking_page(ctx, b, nonce))
        return reply_page(call.res, 200, *page, gallery_page_csp(nonce));
      auto galleries = ctx.galleries.galleries_of_booking(b.id);
      if (galleries.empty()) throw HttpError(404, "This booking has no galleries yet", "not_found");
      // Without a booking page the first gallery is shown in its place. This call has a gallery
      // id, so it goes no deeper than once, and it passes through scope, which refuses an
      // unpublished booking.
      return show_gallery(call, ctx, actions, code, galleries.front().id);
    }
    const ClientScope scope = actions.scope(code, *gallery_id);
    // Only "extra" has an effect; another mode value leaves the choice between finals and proofs
    // to page_of.
    const GalleryPage page = page_of(ctx, scope, call.query("mode") == "extra", nonce);
    reply_page(call.res, 200, render_gallery_page(page),
               gallery_page_csp(nonce, page.music ? music_origin(*page.music) : std::string()));
  } catch (const HttpError& e) {
    reply_refusal(call, e, nonce);
  }
}

}  // namespace

void register_gallery_site(Router& router, Context& ctx) {
  // One object serves the page, action and test routes, so its pin_attempts_ carries over from one
  // request to the next. The handlers hold a shared_ptr, which keeps it alive after this function
  // returns; ctx is held by reference and must outlive them.
  auto actions = std::make_shared<ClientActions>(ctx);
  register_client_payment_routes(router, ctx);
  const RouteOptions open{.access = Access::Public, .max_body = 16 * 1024};

  router.get(
      "/b/{code}", [&ctx, actions](Call& call) { show_gallery(call, ctx, *actions, call.param("code"), {}); },
      open);
  router.get(
      "/b/{code}/events/{galleryId}",
      [&ctx, actions](Call& call) {
        show_gallery(call, ctx, *actions, call.param("code"), call.param("galleryId"));
      },
      open);
  router.post(
      "/b/{code}/events/{galleryId}/{action}",
      [actions](Call& call) {
        const std::string& action = call.param("action");
        Json out = actions->run(call.param("code"), call.param("galleryId"), action, call.json(),
                                call.req.remote_addr);
        // The reply belongs to the e-mail in the request, so caches must not keep it.
        call.res.set_header("Cache-Control", "no-store");
        reply_json(call.res, action == "comment" ? 201 : 200, out);
      },
      open);

  if (ctx.options.test_control) {
    router.post("/__test/gallery-actions",
                [actions](Call& call) {
                  Json body = call.json();
                  const std::string action = fields::required_string(body, "action");
                  // body is passed on whole, so the action's own fields sit beside code, galleryId
                  // and action. The fixed "test-control" stands where the site passes remote_addr.
                  Json out =
                      actions->run(fields::required_string(body, "code"),
                                   fields::required_string(body, "galleryId"), action, body, "test-control");
                  reply_json(call.res, action == "comment" ? 201 : 200, out);
                },
                {.access = Access::Public});
  }
}

}  // namespace pelgo::service
