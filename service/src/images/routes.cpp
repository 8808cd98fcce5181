/*
 * Serves stored images over GET, either resized on request or as they were stored. The resize
 * route parses its options, reduces the image address to a storage key, checks that key and the
 * image's size, then reads the file and resizes it in memory. The catch-all route takes the path
 * itself as the key, has a missing rendition made first, and streams the object. Both routes are
 * public and turn failures into HttpError, and neither serves an object whose content type is not
 * an image.
 */
#include "images/routes.hpp"

#include <charconv>
#include <fstream>
#include <iterator>

#include "core/context.hpp"
#include "images/renditions.hpp"
#include "images/resizer.hpp"
#include "objects/content_types.hpp"
#include "objects/object_store.hpp"
#include "objects/routes.hpp"

namespace pelgo::service {
namespace {

struct ResizeOptions {
  int width = 0;
  int quality = 85;
};

// The number must fill the whole text: "85x", "+85", an empty value and one too large for int all
// fail just like a number outside the range.
int parse_bounded(const std::string& text, int min, int max, const char* name) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
    throw HttpError(400, std::string("Image option '") + name + "' must be from " + std::to_string(min) +
                             " to " + std::to_string(max));
  return v;
}

ResizeOptions parse_options(const std::string& text) {
  ResizeOptions o;
  bool has_width = false;
  std::size_t start = 0;
  // `<=` lets an empty text or a trailing comma yield one empty item, which is then refused as an
  // unknown option. For "width=800,quality=70" (20 characters) the items start at 0 and 10, and
  // start = 21 ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    auto eq = item.find('=');
    // Without '=', `eq` is npos and substr takes the whole item as the name. A bare "width"
    // therefore has an empty value and fails its range check. When an option is repeated, the last
    // one wins.
    std::string name = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (name == "width") {
      o.width = parse_bounded(value, 1, 8192, "width");
      has_width = true;
    } else if (name == "quality") {
      o.quality = parse_bounded(value, 1, 100, "quality");
    } else if (name == "format") {
      if (value != "auto") throw HttpError(400, "Image option 'format' must be auto");
    } else {
      throw HttpError(400, "Unknown image option '" + name + "'");
    }
    start = end + 1;
  }
  if (!has_width) throw HttpError(400, "Image option 'width' is required");
  return o;
}

// The storage key an image address names, when that address is on this service.
std::string key_of_address(const std::string& address, const Call& call, Context& ctx) {
  for (const char* scheme : {"http://", "https://"}) {
    if (address.rfind(scheme, 0) != 0) continue;
    std::string rest = address.substr(std::string(scheme).size());
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    std::string port = std::to_string(call.req.local_port);
    bool ours = authority == call.req.get_header_value("Host") || authority == "127.0.0.1:" + port ||
                authority == "localhost:" + port || ctx.base_url().ends_with("//" + authority);
    if (!ours || slash == std::string::npos)
      throw HttpError(400, "Only images stored on this host can be resized");
    return rest.substr(slash + 1);
  }
  return address;
}

// A missing object and a stored object that is not an image give the same 404.
ObjectInfo stored_image(const std::string& key, Context& ctx) {
  auto info = ctx.objects.stat(key);
  if (!info || info->content_type.rfind("image/", 0) != 0) throw HttpError(404, "Image not found");
  return *info;
}

}  // namespace

void register_image_routes(Router& router, Context& ctx) {
  router.get("/cdn-cgi/image/{options}/{address*}",
             [&ctx](Call& call) {
               set_sandbox_headers(call.res);
               ResizeOptions o = parse_options(call.param("options"));
               std::string key = key_of_address(call.param("address"), call, ctx);
               // The key comes from the request path, so it is checked before any lookup in the
               // store.
               if (!is_valid_key(key)) throw HttpError(400, "The image address is not valid");
               ObjectInfo info = stored_image(key, ctx);
               // Checked before the file is read, because the next lines load all of it into
               // memory.
               if (info.size > kMaxResizeInput) throw HttpError(413, "The image is too large to resize");
               std::ifstream in(info.file, std::ios::binary);
               std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
               WebImage out = resize_for_web(bytes, o.width, o.quality);
               call.res.status = 200;
               call.res.set_header("Cache-Control", "public, max-age=86400");
               call.res.set_content(out.bytes, out.content_type);
             },
             {.access = Access::Public});

  // Any other GET path names a stored image by key; routes with fixed segments win.
  // A rendition that was never stored is made from its photo on first use.
  auto renditions = std::make_shared<RenditionMaker>(ctx.objects);
  // The handler holds the maker through a shared_ptr because std::function needs a copyable
  // callable and a semaphore cannot be copied. All requests share this one maker, so its limit of
  // two covers the whole route.
  router.get("/{key*}",
             [&ctx, renditions](Call& call) {
               set_sandbox_headers(call.res);
               const std::string& key = call.param("key");
               if (!is_valid_key(key)) throw HttpError(404, "Not found");
               std::optional<ObjectInfo> info;
               // A rendition that is already stored skips the maker and never waits for a slot.
               // When the maker returns nothing, stored_image looks up the requested key itself
               // and answers 404 if it is absent.
               if (auto address = parse_rendition_key(key); address && !ctx.objects.stat(key))
                 info = renditions->rendition(*address);
               ObjectInfo image = info ? *info : stored_image(key, ctx);
               call.res.set_header("Cache-Control", "public, max-age=86400");
               stream_object(call.req, call.res, image);
             },
             {.access = Access::Public});
}

}  // namespace pelgo::service
