/*
 * Serves the browser side of signing in: a start page with a form, and a completing post that
 * hands a one-time code to the app through a custom-scheme link. The redirect scheme, state and
 * launch key travel from the start query through hidden fields into the post, and both requests
 * put them through the same check. The post then finds or creates the account, asks ctx.sessions
 * for a code and builds the link. Text from the request is HTML-escaped where it enters the
 * markup.
 */
#include "people/site/sign_in_pages.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "people/session.hpp"
#include "core/context.hpp"
#include "core/launch_key.hpp"
#include "core/passwords.hpp"
#include "http/html.hpp"
#include "http/html_assets.hpp"

namespace pelgo::embedded {
const pelgo::service::EmbeddedFiles& people_site_table();  // people/site/assets, generated
}

namespace pelgo::service {
namespace {

// Only our own scheme: any other value would turn the page into an open redirect that
// hands sign-in codes to whoever wrote the link.
constexpr std::array kAllowedSchemes{"pelgo"};

// The title is escaped here, but content and head are inserted as they are, so callers must escape
// the request text they put into them.
std::string page(const std::string& title, const std::string& content, const std::string& head = {}) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escape_html(title) +
         "</title><meta name=\"viewport\" content=\"width=device-width\">" + head + "<style>" +
         std::string(embedded_file(embedded::people_site_table(), "/sign_in.css")) + "</style></head><body>" +
         content + "</body></html>";
}

std::string provider_label(const std::string& provider) { return provider == "apple" ? "Apple" : "Google"; }

// The policy blocks scripts and outside resources. Inline styles have to stay allowed because page
// writes the stylesheet into the document, and forms may post to this origin alone.
void reply_html(httplib::Response& res, int status, const std::string& html) {
  reply_page(res, status, html, "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
}

// What the start page carries through to the completing post.
struct Flow {
  // Taken from the registered route and not from the request, which is why form can put it into
  // the action path unescaped.
  std::string provider;
  std::string scheme;
  std::string state;       // the client's value, handed back in the link
  std::string launch_key;  // see core/launch_key.hpp
};

std::string hidden(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + escape_html(value) + "\">";
}

// After a failed attempt the name and e-mail are filled in again along with the error, but the
// password has to be typed anew.
std::string form(const Flow& flow, bool with_password, const std::string& name, const std::string& email,
                 const std::string& error) {
  std::string html = "<h1>Sign in to Pelgo</h1><p>Local studio account, standing in for " +
                     provider_label(flow.provider) + " sign-in" + (with_password ? "" : " on this machine") +
                     ".</p>";
  if (with_password) html += "<p>The first sign-in with an e-mail address sets its password.</p>";
  if (!error.empty()) html += "<p class=\"error\" role=\"alert\">" + escape_html(error) + "</p>";
  html +=
      "<form method=\"post\" action=\"/auth/" + flow.provider + "/complete\">" +
      hidden("redirect_scheme", flow.scheme) + hidden("state", flow.state) +
      hidden("launch_key", flow.launch_key) +
      "<label for=\"name\">Name</label><input id=\"name\" name=\"name\" required maxlength=\"200\" value=\"" +
      escape_html(name) +
      "\"><label for=\"email\">E-mail</label><input id=\"email\" name=\"email\" type=\"email\" "
      "required value=\"" +
      escape_html(email) + "\">";
  if (with_password)
    html +=
        "<label for=\"password\">Password</label><input id=\"password\" name=\"password\" type=\"password\" "
        "required minlength=\"" +
        std::to_string(passwords::kMinLength) + "\" autocomplete=\"current-password\">";
  return html + "<button type=\"submit\">Continue</button></form>";
}

void refuse(httplib::Response& res, int status, const std::string& message) {
  reply_html(
      res, status,
      page("Sign-in failed", "<h1>Sign-in failed</h1><p class=\"error\">" + escape_html(message) + "</p>"));
}

// The state travels into a link unencoded, so it is limited to URL-safe characters.
bool plausible_state(const std::string& state) {
  // isalnum is undefined for negative values, hence the unsigned char. An empty state passes and
  // is later left out of the link. "a-1" passes, while "a&b" is refused, since its '&' would begin
  // another parameter in the link.
  return state.size() <= 200 && std::all_of(state.begin(), state.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
         });
}

// Checks what the start page carries; answers the refusal and returns false when it fails.
bool checked(const Context& ctx, const Flow& flow, httplib::Response& res) {
  // The scheme must match an allowed entry exactly, including case; an absent one arrives as an
  // empty string and is refused.
  if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), flow.scheme) == kAllowedSchemes.end()) {
    refuse(res, 400, "Unsupported redirect_scheme.");
    return false;
  }
  if (!plausible_state(flow.state)) {
    refuse(res, 400, "Malformed state.");
    return false;
  }
  if (!launch_key_accepted(ctx.options, flow.launch_key)) {
    refuse(res, 403, "Start signing in from Pelgo on this computer.");
    return false;
  }
  return true;
}

// The handlers run long after this function has returned, so the provider is captured by value.
// ctx is captured by reference and must outlive the router's use of them.
void register_provider(Router& router, Context& ctx, const std::string& provider) {
  router.get("/auth/" + provider + "/start",
             [&ctx, provider](Call& call) {
               Flow flow{provider, call.query("redirect_scheme").value_or(""),
                         call.query("state").value_or(""), call.query("launch_key").value_or("")};
               if (!checked(ctx, flow, call.res)) return;
               reply_html(call.res, 200,
                          page("Sign in to Pelgo", form(flow, ctx.options.launch_key.empty(), "", "", "")));
             },
             {.access = Access::Public});

  router.post("/auth/" + provider + "/complete",
              [&ctx, provider](Call& call) {
                httplib::Params values;
                // The form arrives URL-encoded in the body, which has the same syntax as a query
                // string.
                httplib::detail::parse_query_text(call.body, values);
                auto value = [&](const char* key) {
                  auto it = values.find(key);
                  return it == values.end() ? std::string() : it->second;
                };
                Flow flow{provider, value("redirect_scheme"), value("state"), value("launch_key")};
                // Hidden fields can be changed in the browser, so the check on the start page does
                // not cover what comes back here.
                if (!checked(ctx, flow, call.res)) return;
                // Without a configured launch key the account is opened with a password; with one,
                // the name and e-mail are enough once checked has accepted the request. The start
                // page decides by the same option, so form and post agree.
                const bool with_password = ctx.options.launch_key.empty();
                std::string name = value("name"), email = value("email");
                std::string code;
                // An HttpError from the account step or the code step shows the form again with
                // its status and message. The flow goes back into the hidden fields, so a
                // corrected attempt continues the same sign-in.
                try {
                  Account account = with_password
                                        ? ctx.accounts.sign_in_with_password(name, email, value("password"))
                                        : ctx.accounts.find_or_create(name, email);
                  code = ctx.sessions.issue_code(account);
                } catch (const HttpError& e) {
                  reply_html(call.res, e.status,
                             page("Sign in to Pelgo", form(flow, with_password, name, email, e.what())));
                  return;
                }
                std::string link =
                    flow.scheme + "://auth?code=" + code + (flow.state.empty() ? "" : "&state=" + flow.state);
                reply_html(call.res, 200,
                           page("Signed in",
                                "<h1>You're signed in</h1><p>Return to Pelgo to continue.</p>"
                                "<a class=\"button\" id=\"open-app\" href=\"" +
                                    escape_html(link) + "\">Open Pelgo</a>",
                                "<meta http-equiv=\"refresh\" content=\"0;url=" + escape_html(link) + "\">"));
              },
              {.access = Access::Public, .max_body = 16 * 1024});
}

}  // namespace

// Both providers share the same handlers and the same local accounts; they differ in path and
// label.
void register_sign_in_pages(Router& router, Context& ctx) {
  register_provider(router, ctx, "google");
  register_provider(router, ctx, "apple");
}

}  // namespace pelgo::service
