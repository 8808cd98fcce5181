#include "albums/share_page.hpp"

#include <cstdio>
#include <map>

#include "albums/album_work.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "site/html.hpp"

namespace pelgo::service::albums {
namespace {

constexpr const char* kCss =
    "body{margin:0;background:#1d1d1f;color:#f5f5f7;font-family:'DejaVu Sans',sans-serif}"
    "header{padding:16px 24px}h1{margin:0;font-size:20px;font-weight:600}header p{margin:4px 0 0;color:#a1a1a6;font-size:13px}"
    ".book{display:flex;align-items:flex-start;overflow-x:auto;scroll-snap-type:x mandatory;gap:48px;padding:24px;"
    "scrollbar-color:#555 #1d1d1f}"
    ".sheet{flex:0 0 auto;scroll-snap-align:center;display:flex;box-shadow:0 8px 28px rgba(0,0,0,.5)}"
    ".page{position:relative;width:min(42vw,60vh);background:#fff;overflow:hidden}"
    ".page+.page{border-left:1px solid #ddd}.cover .page{width:min(60vw,70vh)}"
    ".frame{position:absolute;overflow:hidden}.frame img{width:100%;height:100%;object-fit:cover;display:block}"
    ".fit img{object-fit:contain}.label{text-align:center;color:#a1a1a6;font-size:12px;margin-top:8px}"
    ".item{flex:0 0 auto;scroll-snap-align:center}";

std::string percent(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.3f%%", v * 100.0);
  return out;
}

std::string image_address(const std::string& key) {
  return "/cdn-cgi/image/width=1200,quality=80,format=auto/" + encode_path(key);
}

// Frames are placed by rules in the page's own style sheet: its policy allows no inline styles.
struct FrameRules {
  std::string css;
  int count = 0;
};

std::string page_html(const AlbumWork& work, const Json& page, const std::map<std::string, std::string>& keys, FrameRules& rules) {
  const std::string layout = page.value("layout", "");
  const Gap gap = Gap::uniform(work.catalogue.default_gap());
  std::string html = "<div class=\"page\">";
  const PageTemplate* t = work.catalogue.page(layout);
  for (const Json& slot : page.value("slots", Json::array())) {
    const std::string id = slot.value("photo_id", "");
    auto key = keys.find(id);
    if (key == keys.end()) continue;
    const Rect r = work.catalogue.page_slot_rect(layout, slot.value("slot", ""), gap);
    const std::string name = "f" + std::to_string(++rules.count);
    rules.css += "." + name + "{left:" + percent(r.x) + ";top:" + percent(r.y) + ";width:" + percent(r.w) + ";height:" + percent(r.h) + "}";
    html += "<div class=\"frame " + name + std::string(t && t->fit == Fit::fit ? " fit" : "") + "\"><img alt=\"\" loading=\"lazy\" src=\"" +
            escape_html(image_address(key->second)) + "\"></div>";
  }
  return html + "</div>";
}

void show(AlbumWork& work, Call& call) {
  const std::string nonce = crypto::hex(crypto::random_bytes(16));
  const std::string csp = "default-src 'none'; img-src 'self'; style-src 'nonce-" + nonce +
                          "'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";
  auto booking = work.ctx.galleries.booking_by_code(call.param("code"));
  auto album = booking ? work.albums.find(booking->id, call.param("albumId")) : std::nullopt;
  if (!album || !album->published || !album->published_album) {
    reply_page(call.res, 404,
               "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Album not found</title></head><body>"
               "<p>This album is not shared. Check the link the studio sent you.</p></body></html>",
               csp);
    return;
  }
  const Json& a = *album->published_album;
  std::map<std::string, std::string> keys;
  if (album->draft)
    for (const Json& p : album->draft->value("photos", Json::array()))
      if (p.contains("id") && p.contains("storage_key")) keys[p["id"].get<std::string>()] = p.value("export_storage_key", p["storage_key"].get<std::string>());
  const Json size = a.value("album_size", Json::object());
  const double ratio = size.is_object() && size.value("height_in", 0.0) > 0 ? size.value("width_in", 1.0) / size.value("height_in", 1.0) : 1.0;

  const std::string title = a.value("title", "").empty() ? "Photobook" : a.value("title", "");
  FrameRules rules;
  rules.css = ".page{aspect-ratio:" + std::to_string(ratio) + "}";
  std::string html;
  const Json cover = a.value("cover", Json::object());
  if (cover.is_object() && cover.contains("photo_id")) {
    Json page = {{"layout", "single_full_bleed"}, {"slots", {{{"slot", "main"}, {"photo_id", cover["photo_id"]}}}}};
    html += "<section class=\"item\"><div class=\"sheet cover\">" + page_html(work, page, keys, rules) +
            "</div><div class=\"label\">Cover</div></section>";
  }
  for (const Json& spread : a.value("spreads", Json::array())) {
    std::string label = "Spread";
    if (auto pn = spread.find("page_numbers"); pn != spread.end() && pn->is_array() && pn->size() == 2)
      label = "Pages " + pn->at(0).dump() + "–" + pn->at(1).dump();
    html += "<section class=\"item\" data-spread=\"" + escape_html(spread.value("key", "")) + "\"><div class=\"sheet\">" +
            page_html(work, spread.value("left", Json::object()), keys, rules) +
            page_html(work, spread.value("right", Json::object()), keys, rules) + "</div><div class=\"label\">" +
            escape_html(label) + "</div></section>";
  }
  const std::string subtitle = booking->title != title ? "<p>" + escape_html(booking->title) + "</p>" : "";
  reply_page(call.res, 200,
             "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
             "content=\"width=device-width,initial-scale=1\"><title>" +
                 escape_html(title) + "</title><style nonce=\"" + nonce + "\">" + kCss + rules.css +
                 "</style></head><body><header><h1>" + escape_html(title) + "</h1>" + subtitle + "</header><main class=\"book\">" +
                 html + "</main></body></html>",
             csp);
}

}  // namespace

void register_album_share_page(Router& router, const std::shared_ptr<AlbumWork>& work) {
  router.get("/b/{code}/albums/{albumId}", [work](Call& call) { show(*work, call); }, {.access = Access::Public});
}

}  // namespace pelgo::service::albums
