/*
 * Prepares text for HTML and for URL paths, and fills in page responses with one fixed set of
 * headers. The two encoders are not interchangeable: one replaces the characters that have a
 * meaning in markup, the other percent-encodes bytes.
 */
#include "http/html.hpp"

namespace pelgo::service {

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is looked at once and the output is never rescanned, so the & of an
  // entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would make the shift below index outside kHex.
  // Byte 195 gives 12 and 3, written "%C3". A "%" becomes "%25", so a path that is already encoded
  // would be encoded twice.
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void reply_page(httplib::Response& res, int status, const std::string& html, const std::string& csp) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Security-Policy", csp);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace pelgo::service
