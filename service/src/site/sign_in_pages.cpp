/*
 * Serves the browser pages of a sign-in, with the same pair of routes for each provider. The start
 * page checks the redirect scheme and shows a form; the complete route checks the scheme again,
 * finds or creates the account and issues a code. Its reply sends the browser to a link carrying
 * that code, or shows the form again with an error. Nothing is remembered here between the two
 * requests: the scheme travels in a hidden field.
 */
#include "site/sign_in_pages.hpp"

#include <array>

#include "api/session.hpp"
#include "core/context.hpp"

namespace pelgo::service {
namespace {

// Only our own scheme: any other value would turn the page into an open redirect that
// hands sign-in codes to whoever wrote the link.
constexpr std::array kAllowedSchemes{"pelgo"};

// Prepares text for element content and for quoted attributes, which is why both quote characters
// are covered. Text that is already escaped gets escaped again, so apply it once, where the value
// enters the HTML.
std::string escape_html(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escapes only the title. content and head go in as HTML, so callers must escape any outside value
// they build into them.
std::string page(const std::string& title, const std::string& content, const std::string& head = {}) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escape_html(title) +
         "</title><meta name=\"viewport\" content=\"width=device-width\">" + head +
         "<style>body{font-family:system-ui,sans-serif;max-width:26rem;margin:4rem auto;padding:0 1rem;color:#1a1a1a}"
         "label{display:block;margin:.8rem 0 .2rem}input{width:100%;padding:.5rem;box-sizing:border-box}"
         "button,a.button{margin-top:1.2rem;padding:.6rem 1rem;background:#0c5f47;color:#fff;border:0;"
         "border-radius:6px;text-decoration:none;display:inline-block}.error{color:#a40000}</style></head><body>" +
         content + "</body></html>";
}

std::string provider_label(const std::string& provider) { return provider == "apple" ? "Apple" : "Google"; }

// no-store keeps pages holding a sign-in code or typed details out of caches. The policy blocks
// scripts and outside resources, allows the inline style block that page writes, and lets forms
// post only to this origin.
void reply_html(httplib::Response& res, int status, const std::string& html) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  res.set_content(html, "text/html; charset=utf-8");
}

// name and email refill the fields after a failed attempt. provider goes into the action path
// unescaped, which works because it is one of the two literals passed by register_sign_in_pages.
std::string form(const std::string& provider, const std::string& scheme, const std::string& name,
                 const std::string& email, const std::string& error) {
  std::string html = "<h1>Sign in to Pelgo</h1><p>Local studio account, standing in for " + provider_label(provider) +
                     " sign-in on this machine.</p>";
  if (!error.empty()) html += "<p class=\"error\" role=\"alert\">" + escape_html(error) + "</p>";
  html += "<form method=\"post\" action=\"/auth/" + provider + "/complete\">"
          "<input type=\"hidden\" name=\"redirect_scheme\" value=\"" + escape_html(scheme) + "\">"
          "<label for=\"name\">Name</label><input id=\"name\" name=\"name\" required maxlength=\"200\" value=\"" +
          escape_html(name) + "\"><label for=\"email\">E-mail</label><input id=\"email\" name=\"email\" type=\"email\" "
          "required value=\"" + escape_html(email) + "\"><button type=\"submit\">Continue</button></form>";
  return html;
}

// Returns the scheme, or answers 400 and returns empty.
std::string checked_scheme(const std::string& scheme, httplib::Response& res) {
  // The whole string must match, case included: pelgo passes, Pelgo does not.
  for (const char* allowed : kAllowedSchemes)
    if (scheme == allowed) return scheme;
  reply_html(res, 400, page("Sign-in failed", "<h1>Sign-in failed</h1><p class=\"error\">Unsupported redirect_scheme.</p>"));
  // Empty tells the caller that the response is already written, so it must return without
  // replying again.
  return {};
}

void register_provider(Router& router, Context& ctx, const std::string& provider) {
  // provider is captured by value because the handler outlives this call. The route is public
  // since the visitor has not signed in yet.
  router.get("/auth/" + provider + "/start", [provider](Call& call) {
    std::string scheme = checked_scheme(call.query("redirect_scheme").value_or(""), call.res);
    if (scheme.empty()) return;
    reply_html(call.res, 200, page("Sign in to Pelgo", form(provider, scheme, "", "", "")));
  }, {.access = Access::Public});

  router.post("/auth/" + provider + "/complete", [&ctx, provider](Call& call) {
    httplib::Params values;
    // The browser posts the form URL-encoded, in the same shape as a query string, so the query
    // parser can split and decode it. It lives in the library's internal namespace, so check it
    // when updating the library.
    httplib::detail::parse_query_text(call.body, values);
    auto value = [&](const char* key) {
      auto it = values.find(key);
      return it == values.end() ? std::string() : it->second;
    };
    // The hidden field comes back from the browser and may differ from what the start page
    // accepted.
    std::string scheme = checked_scheme(value("redirect_scheme"), call.res);
    if (scheme.empty()) return;
    std::string name = value("name"), email = value("email");
    std::string code;
    // An HttpError from either call turns into the same form with its message and status, so the
    // person can correct the input. Other exceptions pass through.
    try {
      code = ctx.sessions.issue_code(ctx.accounts.find_or_create(name, email));
    } catch (const HttpError& e) {
      reply_html(call.res, e.status, page("Sign in to Pelgo", form(provider, scheme, name, email, e.what())));
      return;
    }
    std::string link = scheme + "://auth?code=" + code;
    // The refresh opens the link at once, and the button serves browsers that do not follow it.
    // Neither needs a script, which the policy in reply_html would block.
    reply_html(call.res, 200,
               page("Signed in", "<h1>You're signed in</h1><p>Return to Pelgo to continue.</p>"
                                 "<a class=\"button\" id=\"open-app\" href=\"" + escape_html(link) + "\">Open Pelgo</a>",
                    "<meta http-equiv=\"refresh\" content=\"0;url=" + escape_html(link) + "\">"));
  }, {.access = Access::Public, .max_body = 16 * 1024});
}

}  // namespace

void register_sign_in_pages(Router& router, Context& ctx) {
  register_provider(router, ctx, "google");
  register_provider(router, ctx, "apple");
}

}  // namespace pelgo::service
