/*
 * Carries a request from the HTTP library to one handler and turns failures into JSON answers.
 * install() sends requests to handle(), which runs the interceptor, finds the route with match()
 * and lets dispatch() authenticate, read the body and call the handler. The Call object carries
 * the parameters, user and body along this path. Its reader pointer is cleared once the body has
 * been buffered; if it is still set at the end, the connection is closed.
 */
#include "http/router.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

namespace pelgo::service {
namespace {

std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  // Starts after the leading slash. "/b/x" gives "b" and "x", while "/b/" gives "b" and "", so a
  // trailing slash makes a different path.
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// A request that announces more body than we will read must not keep the connection:
// the unread bytes would be taken for the next request.
void close_after(httplib::Response& res) { res.set_header("Connection", "close"); }

// Bodies over the limit are still read and dropped up to this much, so that the client,
// which is usually still sending, gets to see the 413 instead of a reset connection.
constexpr std::uint64_t kDrainLimit = 64ull << 20;

// Fills call.form for a multipart body and call.body for any other. The limit applies to the
// content of all parts together, not to each part.
void read_buffered(const httplib::Request& req, const httplib::ContentReader& reader, std::size_t limit,
                   Call& call) {
  std::uint64_t total = 0;
  auto take = [&](std::string& into, const char* data, std::size_t n) {
    total += n;
    // Bytes past the limit are counted but not stored. With a limit of 1 MiB, a 3 MiB body is read
    // to its end and then refused; a longer one stops at the first chunk that takes the total over
    // 64 MiB.
    if (total <= limit) into.append(data, n);
    return total <= kDrainLimit;
  };
  bool ok;
  if (req.is_multipart_form_data()) {
    ok = reader(
        [&](const httplib::MultipartFormData& part) {
          call.form.push_back({part.name, part.filename, part.content_type, {}});
          return true;
        },
        [&](const char* data, std::size_t n) { return take(call.form.back().content, data, n); });
  } else {
    ok = reader([&](const char* data, std::size_t n) { return take(call.body, data, n); });
  }
  if (!ok) close_after(call.res);
  // The size is tested before the general failure, so that a body cut off at the drain limit is
  // reported as 413 and not as 400.
  if (total > limit) throw HttpError(413, "Request body is too large");
  if (!ok) throw HttpError(400, "Could not read the request body");
}

}  // namespace

std::optional<std::string> Call::query(const std::string& name) const {
  if (!req.has_param(name)) return std::nullopt;
  return req.get_param_value(name);
}

namespace {
// A browser lets any page post text/plain or form bodies cross-origin without asking, so a
// JSON body counts only when it says it is JSON.
bool is_json_type(const std::string& content_type) {
  // Parameters are cut off, so "application/json; charset=utf-8" counts as JSON. Without a
  // semicolon the whole text is kept.
  std::string type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type == "application/json";
}
}  // namespace

Json Call::json() const {
  if (!is_json_type(req.get_header_value("Content-Type")))
    throw HttpError(415, "Send the body as application/json");
  if (body.empty()) throw HttpError(400, "A JSON body is required");
  // The last argument turns parse exceptions off: bad JSON comes back as a discarded value and
  // becomes a 400, where an exception would end as a 500.
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw HttpError(400, "The body is not valid JSON");
  if (!parsed.is_object()) throw HttpError(400, "The body must be a JSON object");
  return parsed;
}

// The first of several parts with the same name wins. The pointer leads into `form`, so it must
// not be kept after that list changes.
const FormPart* Call::form_field(const std::string& name) const {
  for (const auto& p : form)
    if (p.name == name) return &p;
  return nullptr;
}

void reply_json(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  // By default dump() throws on text that is not valid UTF-8. The replace handler substitutes the
  // bad bytes, so such text can still be answered.
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void reply_error(httplib::Response& res, const HttpError& error) {
  // The extra fields go in first, so the message and a non-empty code replace extra fields of the
  // same name.
  Json body = error.extra.is_object() ? error.extra : Json::object();
  body["error"] = error.what();
  if (!error.code.empty()) body["code"] = error.code;
  reply_json(res, error.status, body);
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler,
                 RouteOptions options) {
  Route route{method, {}, std::move(handler), options};
  for (auto& part : split_path(pattern)) {
    // "{code}" becomes a parameter and "{key*}" a catch-all named "key". An empty "{}" is too
    // short and stays literal text.
    if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
      std::string name = part.substr(1, part.size() - 2);
      bool rest = name.back() == '*';
      if (rest) name.pop_back();
      route.segments.push_back({rest ? Segment::Rest : Segment::Param, name});
    } else {
      route.segments.push_back({Segment::Literal, part});
      ++route.literals;
    }
  }
  routes_.push_back(std::move(route));
}

// Compares segment by segment and fills `params` only when it is given, so match() can test routes
// without collecting values. A catch-all needs at least one part: "/files/{key*}" takes
// "/files/a/b" with key "a/b" and "/files/" with an empty key, but not "/files".
bool Router::matches(const Route& route, const std::vector<std::string>& parts, bool& has_rest,
                     std::map<std::string, std::string>* params) {
  has_rest = false;
  std::size_t i = 0;
  for (; i < route.segments.size(); ++i) {
    const auto& seg = route.segments[i];
    if (i >= parts.size()) return false;
    if (seg.kind == Segment::Rest) {
      if (params) {
        std::string rest = parts[i];
        for (std::size_t j = i + 1; j < parts.size(); ++j) rest += "/" + parts[j];
        (*params)[seg.text] = std::move(rest);
      }
      has_rest = true;
      return true;
    }
    // A literal must be equal, a parameter only non-empty, so "/b/" does not match "/b/{code}".
    if (seg.kind == Segment::Literal ? seg.text != parts[i] : parts[i].empty()) return false;
    if (params && seg.kind == Segment::Param) (*params)[seg.text] = parts[i];
  }
  return i == parts.size();
}

// `path_known` is set even when only the method differs, which lets handle() choose between 405
// and 404. `params` is left alone unless a route is found.
const Router::Route* Router::match(const std::string& method, const std::string& path,
                                   std::map<std::string, std::string>& params, bool& path_known) const {
  const auto parts = split_path(path);
  const Route* best = nullptr;
  std::tuple<bool, int> best_rank{};
  for (const auto& route : routes_) {
    bool has_rest = false;
    if (!matches(route, parts, has_rest, nullptr)) continue;
    if (route.literals > 0) path_known = true;  // a bare catch-all does not make every path known
    if (route.method != method) continue;
    // Fixed routes win over catch-alls; among equals, more literal segments win.
    std::tuple<bool, int> rank{!has_rest, route.literals};
    // For "/b/new", the route "/b/new" ranks (true, 2) and beats "/b/{code}" with (true, 1). The
    // comparison is strict, so the route added first wins a tie.
    if (!best || rank > best_rank) {
      best = &route;
      best_rank = rank;
    }
  }
  if (best) {
    bool has_rest = false;
    params.clear();
    matches(*best, parts, has_rest, &params);
  }
  return best;
}

void Router::dispatch(const Route& route, Call& call) {
  // Authentication comes before the body is read, so a refused caller's upload is never buffered.
  if (route.options.access == Access::Bearer) call.user = authenticate_(call.req);
  if (route.options.body == Body::Buffered && call.reader) {
    // An announced length above the drain limit is refused without reading anything. A body sent
    // without the header is measured while it is read.
    if (call.req.has_header("Content-Length") &&
        call.req.get_header_value<std::uint64_t>("Content-Length") > kDrainLimit) {
      close_after(call.res);
      throw HttpError(413, "Request body is too large");
    }
    read_buffered(call.req, *call.reader, route.options.max_body, call);
    // Reached only when the body was read whole and within its limit. If read_buffered() throws,
    // the pointer stays set and handle() closes the connection.
    call.reader = nullptr;
  }
  route.handler(call);
}

void Router::handle(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader* reader) {
  Call call(req, res);
  call.reader = reader;
  Interception interception;
  try {
    if (interceptor_) interception = interceptor_(req, res);
    // An interception that takes the body ends the request here: routing, the closing check and
    // the finish hook below are passed by unless it throws.
    if (interception.consume_body && call.reader) {
      interception.consume_body(*call.reader, res);
      return;
    }
    if (!interception.answered) {
      bool path_known = false;
      std::string method = req.method;
      const Route* route = match(method, req.path, call.params, path_known);
      // HEAD uses the GET route only when no HEAD route of its own matches.
      if (!route && method == "HEAD") route = match("GET", req.path, call.params, path_known);
      if (!route) throw HttpError(path_known ? 405 : 404, path_known ? "Method not allowed" : "Not found");
      dispatch(*route, call);
    }
  } catch (const HttpError& e) {
    reply_error(res, e);
  } catch (const std::exception& e) {
    // The details go to the log only; the client sees a general message.
    std::fprintf(stderr, "[service] %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
    reply_error(res, HttpError(500, "Internal error"));
  }
  if (call.reader) close_after(res);  // a body that no handler read
  // Runs after errors have been turned into answers, so the hook gets the response with its final
  // status.
  if (interception.finish) interception.finish(res);
}

void Router::install(httplib::Server& server) {
  auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
  // The library hands over the body unread here, so each route can apply its own limit or read the
  // stream itself. The plain form passes null, which the router takes as no body to read.
  auto with_body = [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) { handle(req, res, &reader); };
  server.Get(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", plain);
  server.Put(".*", plain);
  server.Patch(".*", plain);
  server.Delete(".*", plain);
  server.Post(".*", httplib::Server::HandlerWithContentReader(with_body));
  server.Put(".*", httplib::Server::HandlerWithContentReader(with_body));
  server.Patch(".*", httplib::Server::HandlerWithContentReader(with_body));
  server.Delete(".*", httplib::Server::HandlerWithContentReader(with_body));
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Errors answered by the router already have a body and are left as they are; this fills in
    // those the library raised itself.
    if (res.body.empty() && !res.has_header("Content-Type")) {
      Json body{{"error", res.status == 413 ? "Request body is too large" : "Bad request"}};
      if (res.status == 404) body["error"] = "Not found";
      res.set_content(body.dump(), "application/json");
    }
  });
}

}  // namespace pelgo::service
