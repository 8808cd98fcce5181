#pragma once
// Routes requests by method and path pattern ("/notifications/{id}/read", "/{key*}" for
// the rest of the path), checks bearer tokens, reads request bodies within a size limit,
// and turns every failure into a JSON error body.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "http/http_error.hpp"

namespace pelgo::service {

using Json = nlohmann::json;

// Who a valid access token speaks for.
struct Principal {
  std::string user_id;
  std::string email;
  std::string name;
};

struct FormPart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

enum class Access { Public, Bearer };
enum class Body { Buffered, Streamed };

inline constexpr std::size_t kDefaultBodyLimit = 1 << 20;

struct RouteOptions {
  Access access = Access::Bearer;
  Body body = Body::Buffered;
  std::size_t max_body = kDefaultBodyLimit;  // for buffered bodies
};

class Call {
 public:
  Call(const httplib::Request& req, httplib::Response& res) : req(req), res(res) {}

  const httplib::Request& req;
  httplib::Response& res;
  std::map<std::string, std::string> params;       // from the path pattern
  std::string body;                                // buffered routes
  std::vector<FormPart> form;                      // buffered multipart bodies
  std::optional<Principal> user;                   // bearer routes
  const httplib::ContentReader* reader = nullptr;  // streamed routes with a body

  const std::string& param(const std::string& name) const { return params.at(name); }
  std::optional<std::string> query(const std::string& name) const;
  // The body as a JSON object; 415 unless sent as application/json, 400 when it is missing,
  // malformed or not an object.
  Json json() const;
  const FormPart* form_field(const std::string& name) const;
  const Principal& principal() const { return *user; }
};

void reply_json(httplib::Response& res, int status, const Json& body);
void reply_error(httplib::Response& res, const HttpError& error);

using Handler = std::function<void(Call&)>;
using Authenticator = std::function<Principal(const httplib::Request&)>;

// Runs before routing. It may answer the request itself (`answered`), or leave `finish`,
// which adjusts the response after the handler has run.
struct Interception {
  bool answered = false;
  std::function<void(httplib::Response&)> finish;
  // Takes the request body instead of the route (a request with a body only).
  std::function<void(const httplib::ContentReader&, httplib::Response&)> consume_body;
};
using Interceptor = std::function<Interception(const httplib::Request&, httplib::Response&)>;

class Router {
 public:
  explicit Router(Authenticator authenticate) : authenticate_(std::move(authenticate)) {}

  void add(const std::string& method, const std::string& pattern, Handler handler, RouteOptions options = {});
  void get(const std::string& p, Handler h, RouteOptions o = {}) { add("GET", p, std::move(h), o); }
  void post(const std::string& p, Handler h, RouteOptions o = {}) { add("POST", p, std::move(h), o); }
  void put(const std::string& p, Handler h, RouteOptions o = {}) { add("PUT", p, std::move(h), o); }
  void patch(const std::string& p, Handler h, RouteOptions o = {}) { add("PATCH", p, std::move(h), o); }
  void del(const std::string& p, Handler h, RouteOptions o = {}) { add("DELETE", p, std::move(h), o); }
  void set_interceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }

  // Sends every request of `server` through this router.
  void install(httplib::Server& server);
  // Answers one request; `reader` is set when its body has not been read yet.
  void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);

 private:
  struct Segment {
    enum Kind { Literal, Param, Rest } kind;
    std::string text;
  };
  struct Route {
    std::string method;
    std::vector<Segment> segments;
    Handler handler;
    RouteOptions options;
    int literals = 0;
  };

  // Whether `route` matches the path `parts`; fills `params` when given. Allocates nothing
  // unless parameters are asked for, since every request tries every route.
  static bool matches(const Route& route, const std::vector<std::string>& parts, bool& has_rest,
                      std::map<std::string, std::string>* params);
  const Route* match(const std::string& method, const std::string& path,
                     std::map<std::string, std::string>& params, bool& path_known) const;
  void dispatch(const Route& route, Call& call);

  std::vector<Route> routes_;
  Authenticator authenticate_;
  Interceptor interceptor_;
};

}  // namespace pelgo::service
