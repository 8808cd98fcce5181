/*
 * Builds the client gallery site's pages as strings. render_gallery_page resolves the design, then
 * appends cover, header bar, collection links, tiles, dialogs and scripts in page order, and
 * document wraps them with the style. Picture addresses come from file_address or
 * cover_image_address, which choose between resizing, ready renditions and video thumbnails. The
 * nonce in a page must be the one given to gallery_page_csp for the same reply, or the browser
 * drops the style and scripts.
 */
#include "galleries/site/gallery_page.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "galleries/site/gallery_assets.hpp"
#include "galleries/site/gallery_design.hpp"
#include "http/html.hpp"

namespace pelgo::service {
namespace {

std::string resized(const std::string& key, int width, int quality) {
  return "/cdn-cgi/image/width=" + std::to_string(width) + ",quality=" + std::to_string(quality) +
         ",format=auto/" + encode_path(key);
}

// Only s is lowered, so suffix must be given in lower case; a key ending in ".AVIF" then matches
// ".avif".
bool ends_with_ci(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

// Renditions stand in for resizing when the file has them; AVIF is shown as it is.
std::string image_address(const GalleryFileRecord& f, const std::string& key, int width, int quality) {
  if (ends_with_ci(key, ".avif")) return "/" + encode_path(key);
  // The suffix goes after the whole key: "b.jpg" at width 800 gives "/b.jpg.r-thumb.jpg", at 1200
  // "/b.jpg.r-display.jpg". quality has no effect here.
  if (f.renditions_version == 1)
    return "/" + encode_path(key) + (width <= 800 ? ".r-thumb.jpg" : ".r-display.jpg");
  return resized(key, width, quality);
}

// Three decimals at most, with trailing zeros cut and negative times raised to 0: 2.5 goes from
// "2.500" to "2.5", 10 from "10.000" to "10." to "10". The point stops the cut, so zeros of the
// whole part stay.
std::string seconds_text(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", std::max(0.0, t));
  std::string s = buf;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// A video shows its own poster first, then a frame of its stream at cover_start_seconds, or at 1
// second when none is set. With neither, the address is empty, which tile tests before drawing an
// image. For a photo, final_preview prefers the exported file at 1200 px and the proof grid the
// proof at 800 px, both falling back to storage_key.
std::string file_address(const GalleryFileRecord& f, bool final_preview) {
  if (f.media_type == "video") {
    if (f.poster_storage_key) return resized(*f.poster_storage_key, 800, 85);
    if (f.stream_uid)
      return "/" + encode_path(*f.stream_uid) +
             "/thumbnails/thumbnail.jpg?time=" + seconds_text(f.cover_start_seconds.value_or(1)) + "s";
    return {};
  }
  if (final_preview) return image_address(f, f.export_storage_key.value_or(f.storage_key), 1200, 88);
  return image_address(f, f.proof_storage_key.value_or(f.storage_key), 800, 85);
}

// "2026-06-20" as "20 June 2026"; anything else as it stands.
std::string long_date(const std::string& date) {
  static constexpr std::array<const char*, 12> kMonths{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};
  int y = 0, m = 0, d = 0;
  // The month range guards the index into kMonths. Only the start is read, so "2026-06-20T18:00"
  // also gives "20 June 2026", and the day is checked against 31 whatever the month.
  if (date.size() >= 10 && std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && m >= 1 && m <= 12 &&
      d >= 1 && d <= 31)
    return std::to_string(d) + " " + kMonths[m - 1] + " " + std::to_string(y);
  return date;
}

// Escapes the title alone: css, body_attributes, body and nonce go in as they are, so callers must
// escape the values within them first. body_attributes needs a leading space, as it follows
// "<body" directly.
std::string document(const std::string& title, const std::string& css, const std::string& body_attributes,
                     const std::string& body, const std::string& nonce) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
         escape_html(title) + "</title><style nonce=\"" + nonce + "\">" + css +
         std::string(gallery_site_css()) + "</style></head><body" + body_attributes + ">" + body +
         "</body></html>";
}

std::string cover(const GalleryPage& p, const SiteDesign& design) {
  const std::string title = p.gallery.title.empty() ? p.booking.title : p.gallery.title;
  // The design's cover_date wins over the booking's event date, and a cover_date that is set but
  // empty leaves the date out.
  const std::string date = p.gallery.design.cover_date.value_or(p.booking.event_date.value_or(""));
  std::string html =
      "<section class=\"cover cover-" + design.cover_template + (p.cover_key ? "" : " empty") + "\">";
  if (p.cover_key)
    html += "<div class=\"media\"><img src=\"" + escape_html(cover_image_address(*p.cover_key)) +
            "\" alt=\"\"></div>";
  html += "<div class=\"words\">";
  if (!date.empty()) html += "<div class=\"date\">" + escape_html(long_date(date)) + "</div>";
  // The size goes out as a class, "t60" for a title of 12 characters or fewer; the page's CSP
  // would block a style attribute.
  html += "<h1 class=\"t" + std::to_string(cover_title_px(title)) + "\">" + escape_html(title) +
          "</h1></div></section>";
  return html;
}

std::string tile(const GalleryFileRecord& f, GalleryMode mode) {
  const std::string picture = file_address(f, mode != GalleryMode::Proofs);
  std::string html = "<li class=\"tile\" data-file=\"" + escape_html(f.id) + "\" data-name=\"" +
                     escape_html(f.file_name) + "\"><div class=\"frame\">";
  // A video without stream_uid has nothing to play and falls to the image branch, where its
  // poster, if there is one, is shown as a still picture. preload="none" asks the browser to fetch
  // nothing before play.
  if (f.media_type == "video" && f.stream_uid) {
    html += "<video controls preload=\"none\" playsinline poster=\"" + escape_html(picture) +
            "\" src=\"/video/" + escape_html(encode_path(*f.stream_uid)) +
            "/downloads/default.mp4\"></video>";
  } else if (!picture.empty()) {
    html += "<img loading=\"lazy\" src=\"" + escape_html(picture) + "\" alt=\"" + escape_html(f.file_name) +
            "\">";
  }
  html += "</div><p class=\"name\">" + escape_html(f.file_name) + "</p><div class=\"actions\">";
  if (mode == GalleryMode::Proofs)
    html +=
        "<button type=\"button\" data-pick aria-pressed=\"false\">Pick</button>"
        "<button type=\"button\" data-like aria-pressed=\"false\" aria-label=\"Like\">&#9829;</button>"
        "<button type=\"button\" data-comment>Note</button>";
  else
    html += "<button type=\"button\" data-download>Download</button>";
  return html + "</div></li>";
}

// Fixed text with no page value in it, so it needs no escaping; a gallery page carries all three
// dialogs whatever its mode.
constexpr const char* kDialogs =
    "<dialog id=\"email-dialog\"><form><h2>Who is picking?</h2><label for=\"email-input\">Your e-mail address, so the "
    "studio knows whose picks these are</label><input id=\"email-input\" type=\"email\" required autocomplete=\"email\">"
    "<div class=\"row\"><button type=\"button\" data-cancel>Cancel</button><button class=\"primary\">Continue</button>"
    "</div></form></dialog>"
    "<dialog id=\"pin-dialog\"><form><h2>Gallery PIN</h2><label for=\"pin-input\">Enter the PIN the studio gave you to "
    "download</label><input id=\"pin-input\" inputmode=\"numeric\" autocomplete=\"off\" required><p class=\"error\" "
    "role=\"alert\"></p><div class=\"row\"><button type=\"button\" data-cancel>Cancel</button><button "
    "class=\"primary\">Download</button></div></form></dialog>"
    "<dialog id=\"comment-dialog\"><form><h2>Note for the studio</h2><label for=\"comment-input\">About <span "
    "data-file-name></span></label><textarea id=\"comment-input\" rows=\"4\" maxlength=\"2000\" required></textarea>"
    "<div class=\"row\"><button type=\"button\" data-cancel>Cancel</button><button class=\"primary\">Save note</button>"
    "</div></form></dialog><div id=\"toast\" role=\"status\" aria-live=\"polite\"></div>";

}  // namespace

// Fetches of a kind not listed fall to default-src 'none'. form-action 'none' means the dialogs'
// forms cannot submit by themselves, so script has to handle them. A music track on another origin
// is blocked unless that origin is passed as media_origin.
std::string gallery_page_csp(const std::string& nonce, const std::string& media_origin) {
  return "default-src 'none'; img-src 'self' data:; media-src 'self'" +
         (media_origin.empty() ? "" : " " + media_origin) + "; connect-src 'self'; style-src 'nonce-" +
         nonce + "'; script-src 'nonce-" + nonce +
         "'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";
}

std::string grid_image_address(const GalleryFileRecord& file) { return file_address(file, false); }

std::string cover_image_address(const std::string& storage_key) { return resized(storage_key, 1600, 90); }

std::string render_gallery_page(const GalleryPage& p) {
  const SiteDesign design = resolve_design(p.gallery.design);
  const std::string code = encode_path(p.booking.booking_code);
  // Matches the gallery's GET route in gallery_site.cpp; with "/pick" added it is the POST route
  // of that action. The script gets it as data-actions.
  const std::string gallery_path = "/b/" + code + "/events/" + encode_path(p.gallery.id);
  const char* mode = p.mode == GalleryMode::Proofs   ? "proofs"
                     : p.mode == GalleryMode::Finals ? "finals"
                                                     : "extra";
  // Can differ from the cover, which shows the booking's title when the gallery has none.
  const std::string title = p.gallery.title.empty() ? "Untitled gallery" : p.gallery.title;

  std::string body = cover(p, design);
  body += "<header class=\"bar\"><span class=\"studio\">" + escape_html(p.studio_name) +
          "</span><span class=\"muted\">" + escape_html(title) + "</span><span class=\"spacer\"></span>";
  if (p.mode == GalleryMode::Proofs) {
    body +=
        "<span id=\"pick-count\" class=\"muted\"></span><button type=\"button\" id=\"submit-selection\" "
        "class=\"primary\">Submit selection</button>";
  } else if (!p.files.empty()) {
    body += "<button type=\"button\" class=\"primary\" data-download>Download all (" +
            std::to_string(p.files.size()) + ")</button>";
  }
  body += "<span class=\"muted\" data-email></span>";
  if (p.music) body += music_player_html(*p.music);
  body += "</header>";
  if (p.collections.size() > 1) {
    body += "<nav class=\"collections\" aria-label=\"Collections\">";
    for (const auto& g : p.collections)
      body += "<a href=\"/b/" + escape_html(code) + "/events/" + escape_html(encode_path(g.id)) + "\"" +
              (g.id == p.gallery.id ? " aria-current=\"page\"" : "") + ">" +
              escape_html(g.title.empty() ? "Untitled gallery" : g.title) + "</a>";
    body += "</nav>";
  }
  body += "<main>";
  // The lock notice takes the place of the limit, and a limit of 0 announces nothing.
  if (p.mode == GalleryMode::Proofs && p.gallery.selection_locked)
    body += "<p class=\"muted\">The studio has locked this selection.</p>";
  else if (p.mode == GalleryMode::Proofs && p.gallery.selection_limit > 0)
    body += "<p class=\"muted\">Pick up to " + std::to_string(p.gallery.selection_limit) + " photos.</p>";
  if (p.files.empty()) {
    body += "<p class=\"empty-state\">" +
            std::string(p.mode == GalleryMode::Extra ? "No extra files here yet."
                                                     : "No photos in this gallery yet.") +
            "</p>";
  } else {
    body += "<ul class=\"grid\">";
    for (const auto& f : p.files) body += tile(f, p.mode);
    body += "</ul>";
  }
  // Scripts come last so that the elements they look for already exist when they run.
  body += std::string("</main>") + kDialogs + "<script nonce=\"" + p.nonce + "\">" +
          std::string(gallery_site_script()) + "</script>";
  if (p.music)
    body += "<script nonce=\"" + p.nonce + "\">" + std::string(music_player_script()) + "</script>";

  const std::string attributes = " data-actions=\"" + escape_html(gallery_path) + "\" data-mode=\"" + mode +
                                 "\" data-limit=\"" + std::to_string(p.gallery.selection_limit) +
                                 "\" data-locked=\"" + (p.gallery.selection_locked ? "true" : "false") +
                                 "\" data-require-pin=\"" +
                                 (p.booking.require_download_pin ? "true" : "false") + "\"";
  return document(title + " · " + p.studio_name, design_css(design), attributes, body, p.nonce);
}

// Uses a default-built design record rather than a studio's, since a refused request may have no
// booking to take one from. The page carries the style but no script.
std::string render_notice_page(const std::string& title, const std::string& message,
                               const std::string& nonce) {
  const SiteDesign design = resolve_design({});
  return document(title, design_css(design), "",
                  "<div class=\"notice\"><h1>" + escape_html(title) + "</h1><p class=\"muted\">" +
                      escape_html(message) + "</p></div>",
                  nonce);
}

}  // namespace pelgo::service
