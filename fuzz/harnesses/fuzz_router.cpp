// Route matching over a table with every kind of segment. Input: a method line, then the
// absolute path. A matched route must rebuild the path from its parameters; nothing may answer 500.
#include <algorithm>

#include "http/router.hpp"
#include "input_fields.hpp"

using namespace pelgo::service;
using pelgo::fuzz::require;

namespace {

// The router under test, and the path its handlers last saw rebuilt from the parameters.
struct Routes {
  Router router{
      [](const httplib::Request&) -> Principal { throw HttpError(401, "Authentication required"); }};
  std::string rebuilt;

  Routes() {
    const RouteOptions open{Access::Public};
    auto rebuild = [this](std::string path) {
      return [this, path = std::move(path)](Call& call) {
        for (const auto& [name, value] : call.params)
          require(name == "key" || (!value.empty() && value.find('/') == std::string::npos));
        // Each "{name}" or "{name*}" segment of the pattern in turn takes its parameter.
        std::string out;
        for (std::size_t start = 1; start <= path.size();) {
          std::size_t end = std::min(path.find('/', start), path.size());
          std::string segment = path.substr(start, end - start);
          if (!segment.empty() && segment.front() == '{')
            segment = call.params.at(segment.substr(1, segment.find_first_of("*}") - 1));
          out += "/" + segment;
          start = end + 1;
        }
        rebuilt = out;
        call.res.status = 200;
      };
    };
    for (const char* pattern :
         {"/me", "/notifications/{id}/read", "/notifications/read-all", "/multipart/{id}/part-url",
          "/multipart-parts/{id}/{part}", "/storage/{key*}", "/"}) {
      router.get(pattern, rebuild(pattern), open);
      router.put(pattern, rebuild(pattern), open);
    }
    router.post("/notifications/{id}/read", rebuild("/notifications/{id}/read"));  // needs a token
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Routes routes;
  const auto [method, path] = pelgo::fuzz::input_fields<2>(data, size);
  if (path.empty() || path.front() != '/') return 0;  // the HTTP layer hands over absolute paths only
  httplib::Request req;
  req.method = method;
  req.path = path;
  httplib::Response res;
  routes.rebuilt.clear();
  routes.router.handle(req, res, nullptr);
  require(res.status == 200 || res.status == 401 || res.status == 404 || res.status == 405);
  if (res.status == 200) require(routes.rebuilt == path);
  return 0;
}
