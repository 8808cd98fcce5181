/*
 * Answers requests on the app scheme from a table of files compiled into the program.
 * register_asset_scheme() hands WebKit the serve() callback together with a heap copy of the
 * content policy, which serve() then puts on each successful response. A path missing from the
 * table ends in an error, with no fallback to the entry page.
 */
#include "shell/gtk/asset_scheme.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/startup_trace.hpp"

namespace pelgo::embedded {
// serve() looks paths up as WebKit gives them, so the keys need their leading slash.
const std::map<std::string, std::string_view>& ui_table();
}

namespace pelgo::shell::gtk {
namespace {

const char* mime_for(const std::string& path) {
  static const std::map<std::string, const char*> types = {{".html", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript; charset=utf-8"},
                                                           {".mjs", "text/javascript; charset=utf-8"},
                                                           {".css", "text/css; charset=utf-8"},
                                                           {".json", "application/json"},
                                                           {".svg", "image/svg+xml"},
                                                           {".png", "image/png"},
                                                           {".jpg", "image/jpeg"},
                                                           {".jpeg", "image/jpeg"},
                                                           {".webp", "image/webp"},
                                                           {".gif", "image/gif"},
                                                           {".ico", "image/x-icon"},
                                                           {".woff", "font/woff"},
                                                           {".woff2", "font/woff2"},
                                                           {".ttf", "font/ttf"},
                                                           {".mp3", "audio/mpeg"},
                                                           {".wav", "audio/wav"},
                                                           {".ogg", "audio/ogg"},
                                                           {".txt", "text/plain; charset=utf-8"},
                                                           {".wasm", "application/wasm"},
                                                           {".map", "application/json"}};
  // Only the text from the last dot counts, and case matters: "/app.js.map" is looked up as ".map"
  // and gives application/json, while "/LOGO.PNG" finds nothing and falls through to
  // application/octet-stream.
  auto dot = path.rfind('.');
  if (dot != std::string::npos) {
    auto it = types.find(path.substr(dot));
    if (it != types.end()) return it->second;
  }
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer policy) {
  const char* raw = webkit_uri_scheme_request_get_path(request);
  // A null or empty path and a bare "/" all mean the entry page.
  std::string path =
      (raw && *raw && std::string_view(raw) != "/") ? raw : "/" + std::string(config::kEntryPage);
  const auto& table = pelgo::embedded::ui_table();
  auto it = table.find(path);
  if (it == table.end()) {
    // WebKit takes its own copy of the error, so this one is freed here.
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes live in the binary for the whole process: no copy, nothing to free.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(it->second.data(), static_cast<gssize>(it->second.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(it->second.size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mime_for(path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // `policy` is the string handed over at registration. It is borrowed here, and the header list
  // copies the text.
  soup_message_headers_append(headers, "Content-Security-Policy", static_cast<std::string*>(policy)->c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  startup_trace::mark("served " + path + " (" + std::to_string(it->second.size()) + " bytes)");
  // The request and the response hold their own references by now, so dropping the local ones does
  // not cut the transfer short.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::string content_policy) {
  // release() gives the policy string to the context, since serve() needs it long after this
  // function returns. The last argument is the destroy callback: it puts the pointer back into a
  // unique_ptr, which deletes it.
  webkit_web_context_register_uri_scheme(
      context, "app", serve, std::make_unique<std::string>(std::move(content_policy)).release(),
      [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // WebKit does not treat a custom scheme as secure, or allow CORS requests to it, until told to.
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace pelgo::shell::gtk
