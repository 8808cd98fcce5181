/*
 * Renders a published album as one HTML page and registers it with its two public POST actions.
 * show() looks the album up by code and id, builds an item for the cover and each spread through
 * page_html, notes_html and item_html, and joins them with the style sheet, dialogs and script.
 * FrameRules collects a CSS rule per frame while the pages are built, so the style element can be
 * written only after the last page. Text from the album, booking and comments goes through
 * escape_html on its way into the markup.
 */
#include "albums/share_page.hpp"

#include <cstdio>
#include <map>

#include "albums/album_record.hpp"
#include "albums/album_work.hpp"
#include "albums/client_proofing.hpp"
#include "albums/share_page_assets.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "http/html.hpp"

namespace pelgo::service::albums {
namespace {

// Turns a fraction of the page into a CSS percentage: 0.5 becomes "50.000%".
std::string percent(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.3f%%", v * 100.0);
  return out;
}

// The address has no host, so images load from the page's own origin, as the policy's img-src
// 'self' demands.
std::string image_address(const std::string& key) {
  return "/cdn-cgi/image/width=1200,quality=80,format=auto/" + encode_path(key);
}

// Frames are placed by rules in the page's own style sheet: its policy allows no inline styles.
struct FrameRules {
  std::string css;
  // Runs on across the whole album, not per page, so no two frames share a class name.
  int count = 0;
};

// Builds one page as a box of buttons, one per placed photo, and appends the position of each to
// `rules`.
std::string page_html(const AlbumWork& work, const Json& page, const std::map<std::string, PhotoFile>& files,
                      FrameRules& rules) {
  const std::string layout = page.value("layout", "");
  const Gap gap = Gap::uniform(work.catalogue.default_gap());
  std::string html = "<div class=\"page\">";
  const PageTemplate* t = work.catalogue.page(layout);
  for (const Json& slot : page.value("slots", Json::array())) {
    const std::string id = slot.value("photo_id", "");
    auto file = files.find(id);
    // A photo that is not in `files` has no address to load, so its slot gets neither a button nor
    // a rule.
    if (file == files.end()) continue;
    const Rect r = work.catalogue.page_slot_rect(layout, slot.value("slot", ""), gap);
    const std::string name = "f" + std::to_string(++rules.count);
    // A first frame covering the right half of the page gives
    // ".f1{left:50.000%;top:0.000%;width:50.000%;height:100.000%}".
    rules.css += "." + name + "{left:" + percent(r.x) + ";top:" + percent(r.y) + ";width:" + percent(r.w) +
                 ";height:" + percent(r.h) + "}";
    // The img has an empty alt because the button's label already names the photo, by its file
    // name or as "this photo".
    html += "<button type=\"button\" class=\"frame " + name +
            std::string(t && t->fit == Fit::fit ? " fit" : "") + "\" data-photo=\"" + escape_html(id) +
            "\" aria-label=\"Comment on " +
            escape_html(file->second.file_name.empty() ? "this photo" : file->second.file_name) +
            "\"><img alt=\"\" loading=\"lazy\" src=\"" +
            escape_html(image_address(file->second.storage_key)) + "\"></button>";
  }
  return html + "</div>";
}

// `comments` must already be limited to the revision on display, since the same index can mean
// another spread in an earlier one.
std::string notes_html(const std::vector<ProofingComment>& comments, int index,
                       const std::map<std::string, PhotoFile>& files) {
  std::string html;
  for (const auto& c : comments) {
    if (c.spread_index != index) continue;
    auto file = files.find(c.photo_id);
    html += "<li><b>" + escape_html(c.author_name) + "</b>" +
            (file != files.end() && !file->second.file_name.empty()
                 ? "<span class=\"about\">" + escape_html(file->second.file_name) + "</span>"
                 : "") +
            escape_html(c.text) + "</li>";
  }
  // A spread without comments gets no list element at all.
  return html.empty() ? html : "<ul class=\"notes\">" + html + "</ul>";
}

// `sheet` and `notes` are finished markup and go in unchanged, so their builders must have escaped
// the text in them; the key and label are escaped here.
std::string item_html(const SpreadRef& spread, const std::string& sheet, const std::string& notes) {
  return "<section class=\"item\" data-index=\"" + std::to_string(spread.index) + "\" data-spread=\"" +
         escape_html(spread.key) + "\" data-label=\"" + escape_html(spread.label) + "\">" + sheet +
         "<div class=\"under\"><span class=\"label\">" + escape_html(spread.label) +
         "</span><button type=\"button\" data-comment>Comment</button></div>" + notes + "</section>";
}

// The forms have no action, and the policy's form-action 'none' stops the browser from submitting
// them itself, so sending is left to the script. The dialogs appear once on the page and serve all
// its items.
constexpr const char* kDialogs =
    "<dialog id=\"name-dialog\"><form><h2>Who is reviewing?</h2><label for=\"name-input\">Your name, so the studio knows "
    "who wrote</label><input id=\"name-input\" maxlength=\"100\" required autocomplete=\"name\"><div class=\"row\"><button "
    "type=\"button\" data-cancel>Cancel</button><button class=\"primary\">Continue</button></div></form></dialog>"
    "<dialog id=\"comment-dialog\"><form><h2>Comment for the studio</h2><label for=\"comment-input\">About <span "
    "data-about></span></label><textarea id=\"comment-input\" rows=\"4\" maxlength=\"2000\" required></textarea><div "
    "class=\"row\"><button type=\"button\" data-cancel>Cancel</button><button class=\"primary\">Send comment</button></div>"
    "</form></dialog>"
    "<dialog id=\"changes-dialog\"><form><h2>Request changes</h2><label for=\"changes-input\">What should the studio "
    "change? (optional — you can also comment on each spread)</label><textarea id=\"changes-input\" rows=\"4\" "
    "maxlength=\"2000\"></textarea><div class=\"row\"><button type=\"button\" data-cancel>Cancel</button><button "
    "class=\"primary\">Send request</button></div></form></dialog><div id=\"toast\" role=\"status\" aria-live=\"polite\"></div>";

void show(AlbumWork& work, Call& call) {
  // The policy, the style tag and the script tag must carry the same nonce, or the browser ignores
  // the element. It is made before the lookup because the 404 page is sent with this policy too.
  const std::string nonce = crypto::hex(crypto::random_bytes(16));
  const std::string csp = "default-src 'none'; img-src 'self'; connect-src 'self'; style-src 'nonce-" +
                          nonce + "'; script-src 'nonce-" + nonce +
                          "'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";
  auto shared = shared_album(work, call.param("code"), call.param("albumId"));
  // One answer for whatever shared_album turns down, so the page does not tell an unpublished
  // album from one that does not exist.
  if (!shared) {
    reply_page(
        call.res, 404,
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Album not found</title></head><body>"
        "<p>This album is not shared. Check the link the studio sent you.</p></body></html>",
        csp);
    return;
  }
  const AlbumRow& album = shared->album;
  const Json& a = *album.published_album;
  const auto files = photo_files(album);
  std::vector<ProofingComment> comments;
  // Comments on other revisions are left out, as their spread indexes may belong to another
  // layout.
  for (auto& c : work.proofing.comments(album.id))
    if (c.revision == album.revision) comments.push_back(std::move(c));
  const Json size = a.value("album_size", Json::object());
  // A size of 10 by 8 inches gives 1.25. A missing or zero height gives a square page and avoids
  // dividing by zero.
  const double ratio = size.is_object() && size.value("height_in", 0.0) > 0
                           ? size.value("width_in", 1.0) / size.value("height_in", 1.0)
                           : 1.0;

  // An empty title is treated like a missing one.
  const std::string title = a.value("title", "").empty() ? "Photobook" : a.value("title", "");
  FrameRules rules;
  rules.css = ".page{aspect-ratio:" + std::to_string(ratio) + "}";
  std::string html;
  const Json spreads = a.value("spreads", Json::array());
  // The indexes from spreads_of address the `spreads` array below, so both must come from the same
  // album. The cover's index is no position in that array and is handled first.
  for (const SpreadRef& spread : spreads_of(a)) {
    std::string sheet;
    if (spread.index == kCoverIndex) {
      // An album without a cover photo gets no cover item.
      if (spread.photo_ids.empty()) continue;
      // The cover is wrapped as a page with a single slot, so page_html can place it like any
      // other page.
      Json page = {{"layout", "single_full_bleed"},
                   {"slots", {{{"slot", "main"}, {"photo_id", spread.photo_ids.front()}}}}};
      sheet = "<div class=\"sheet cover\">" + page_html(work, page, files, rules) + "</div>";
    } else {
      const Json& s = spreads[static_cast<std::size_t>(spread.index)];
      // C++ does not fix which of the two calls runs first. That is harmless, because the frame
      // names have to be unique but not in order.
      sheet = "<div class=\"sheet\">" + page_html(work, s.value("left", Json::object()), files, rules) +
              page_html(work, s.value("right", Json::object()), files, rules) + "</div>";
    }
    html += item_html(spread, sheet, notes_html(comments, spread.index, files));
  }
  const Approval approval = work.proofing.approval(album.id, album.revision);
  const std::string subtitle =
      shared->booking.title != title ? "<p>" + escape_html(shared->booking.title) + "</p>" : "";
  // The base address of the two POST routes below; adding "/comments" or "/approval" reaches them.
  const std::string actions =
      "/b/" + encode_path(shared->booking.booking_code) + "/albums/" + encode_path(album.id);
  // data-revision records which revision this page shows, which may no longer be the current one
  // when the client acts. The frame rules follow the shared style sheet, so they win over equally
  // specific rules in it.
  reply_page(
      call.res, 200,
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width,initial-scale=1\"><title>" +
          escape_html(title) + "</title><style nonce=\"" + nonce + "\">" + std::string(share_page_css()) +
          rules.css + "</style></head><body data-actions=\"" + escape_html(actions) + "\" data-revision=\"" +
          std::to_string(album.revision) + "\"><header><div><h1>" + escape_html(title) + "</h1>" + subtitle +
          "</div><span class=\"spacer\"></span><div class=\"proof\"><span id=\"approval\" data-status=\"" +
          escape_html(approval.status) +
          "\"></span><button type=\"button\" data-decide=\"changes_requested\">Request "
          "changes</button><button type=\"button\" class=\"primary\" data-decide=\"approved\">Approve album</button></div>"
          "</header><main class=\"book\">" +
          html + "</main>" + kDialogs + "<script nonce=\"" + nonce + "\">" +
          std::string(share_page_script()) + "</script></body></html>",
      csp);
}

}  // namespace

void register_album_share_page(Router& router, const std::shared_ptr<AlbumWork>& work) {
  // The two actions need no login, so their bodies are capped at 16 KiB, which leaves room for the
  // 2000 characters the dialogs allow.
  const RouteOptions open{.access = Access::Public, .max_body = 16 * 1024};
  router.get("/b/{code}/albums/{albumId}", [work](Call& call) { show(*work, call); },
             {.access = Access::Public});
  router.post(
      "/b/{code}/albums/{albumId}/comments",
      [work](Call& call) {
        Json out = add_client_comment(*work, call.param("code"), call.param("albumId"), call.json());
        // Keeps the answer to one client's comment out of caches.
        call.res.set_header("Cache-Control", "no-store");
        reply_json(call.res, 201, out);
      },
      open);
  router.post(
      "/b/{code}/albums/{albumId}/approval",
      [work](Call& call) {
        Json out = decide_client_approval(*work, call.param("code"), call.param("albumId"), call.json());
        call.res.set_header("Cache-Control", "no-store");
        reply_json(call.res, 200, out);
      },
      open);
}

}  // namespace pelgo::service::albums
