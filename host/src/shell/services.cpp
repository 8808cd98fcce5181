/*
 * Builds the table of "shell:" commands that pages call, each entry a lambda that reads its
 * arguments, calls the store, the platform, the event hub or the updater, and answers with JSON.
 * build_services runs the add_* helpers in turn over one ServiceContext, and
 * build_headless_services feeds it a context without a platform. Handlers capture what they need
 * at registration: the store as a shared pointer, the platform as a raw pointer that has to
 * outlive the registry. Failures meant for the caller travel as CommandError, so platform calls
 * mostly go through need() for the null check and guarded() for translating errors.
 */
#include "shell/services.hpp"

#include <algorithm>
#include <cctype>

#include "core/config.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "shell/automation_gate.hpp"
#include "shell/updater.hpp"

namespace pelgo::shell {
namespace {

// Turns a missing platform into a refusal at call time instead of at registration. The commands
// therefore exist in a headless registry too, and a caller gets this message rather than a null
// dereference.
Platform& need(Platform* p) {
  if (!p) throw CommandError("this needs the program's windows; it is not available here");
  return *p;
}

// Reads the optional "filters" array of a dialog's options. A missing or non-array value gives an
// empty list, and extensions that are not strings are dropped:
// {"name":"Images","extensions":["png",7]} becomes one filter "Images" holding just "png".
std::vector<FileFilter> filters_from(const Json& options) {
  std::vector<FileFilter> out;
  if (!options.contains("filters") || !options["filters"].is_array()) return out;
  for (const auto& f : options["filters"]) {
    FileFilter filter;
    filter.name = f.value("name", "");
    if (f.contains("extensions") && f["extensions"].is_array())
      for (const auto& e : f["extensions"])
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    // A filter without usable extensions is still passed on, with an empty extension list.
    out.push_back(std::move(filter));
  }
  return out;
}

// Runs a handler body and rethrows PlatformError as CommandError with the same text. Other
// exceptions pass through untouched, including the CommandError that need() throws inside the
// body.
template <class F>
Json guarded(F&& f) {
  try {
    return f();
  } catch (const PlatformError& e) {
    throw CommandError(e.what());
  }
}

void add_app_services(Registry& r, const ServiceContext& c) {
  r.add("shell:app.version", [](const Args&, const CallContext&) -> Json { return config::kVersion; });
  r.add("shell:app.name", [](const Args&, const CallContext&) -> Json { return config::kProductName; });
  // Serialized once here and captured by value, so every later call answers with the addresses as
  // they were at registration.
  Json addresses = c.addresses.to_json();
  r.add("shell:app.config", [addresses](const Args&, const CallContext&) -> Json { return addresses; });
}

// Each lambda holds its own shared pointer, which keeps the store alive for as long as the
// registry keeps the handlers. Locking and saving are left to the store itself.
void add_store_services(Registry& r, const std::shared_ptr<KeyValueStore>& store) {
  r.add("shell:store.get", [store](const Args& a, const CallContext&) -> Json {
    // An absent key answers null, the same as a key whose stored value is null; a caller that must
    // tell them apart can look in the key list.
    return store->get(a.get<std::string>("key")).value_or(nullptr);
  });
  r.add("shell:store.set", [store](const Args& a, const CallContext&) -> Json {
    store->set(a.get<std::string>("key"), a.get<Json>("value"));
    return nullptr;
  });
  r.add("shell:store.delete", [store](const Args& a, const CallContext&) -> Json {
    // Answers whether the key existed, so deleting an absent key is a normal false and not an
    // error.
    return store->remove(a.get<std::string>("key"));
  });
  r.add("shell:store.keys", [store](const Args&, const CallContext&) -> Json { return store->keys(); });
  r.add("shell:store.entries", [store](const Args&, const CallContext&) -> Json { return store->entries(); });
  r.add("shell:store.clear", [store](const Args&, const CallContext&) -> Json {
    store->clear();
    return nullptr;
  });
}

// Arguments are read before guarded() starts in these handlers, and the platform is looked up
// inside it. A call with both a bad argument and no platform therefore reports the argument.
void add_window_services(Registry& r, Platform* p) {
  r.add("shell:window.create", [p](const Args& a, const CallContext&) -> Json {
    WindowOptions o;
    o.label = a.get<std::string>("label");
    // Labels come from a fixed set known to the configuration. "main" is turned away here as well,
    // with the same message, so a page cannot ask for a second main window.
    if (!config::is_known_window_label(o.label) || o.label == "main")
      throw CommandError("unknown window label '" + o.label + "'");
    o.url = a.get<std::string>("url");
    o.title = a.opt<std::string>("title").value_or(std::string(config::kProductName));
    // Sizes left out fall back to 800 by 600, and a minimum of 0 stands for no minimum given.
    o.width = static_cast<int>(a.opt<std::uint32_t>("width").value_or(800));
    o.height = static_cast<int>(a.opt<std::uint32_t>("height").value_or(600));
    o.min_width = static_cast<int>(a.opt<std::uint32_t>("minWidth").value_or(0));
    o.min_height = static_cast<int>(a.opt<std::uint32_t>("minHeight").value_or(0));
    o.maximized = a.opt<bool>("maximized").value_or(false);
    return guarded([&]() -> Json {
      need(p).create_window(o);
      return nullptr;
    });
  });
  r.add("shell:window.close", [p](const Args& a, const CallContext& ctx) -> Json {
    // Without a label the command applies to the window that made the call, so a page can close
    // itself without knowing its own label.
    auto label = a.opt<std::string>("label").value_or(ctx.window);
    return guarded([&]() -> Json {
      need(p).close_window(label);
      return nullptr;
    });
  });
  r.add("shell:window.action", [p](const Args& a, const CallContext& ctx) -> Json {
    auto label = a.opt<std::string>("label").value_or(ctx.window);
    auto action = a.get<std::string>("action");
    // Actions that take no parameters still hand the platform an empty object, never a missing
    // value.
    auto args = a.opt<Json>("args").value_or(Json::object());
    return guarded([&]() -> Json {
      need(p).window_action(label, action, args);
      return nullptr;
    });
  });
  r.add("shell:window.labels",
        [p](const Args&, const CallContext&) -> Json { return need(p).window_labels(); });
  r.add("shell:window.setBadgeCount", [p](const Args& a, const CallContext&) -> Json {
    auto count = a.get<std::uint64_t>("count");
    return guarded([&]() -> Json {
      need(p).set_badge_count(count);
      return nullptr;
    });
  });
  r.add("shell:window.current", [](const Args&, const CallContext& ctx) -> Json { return ctx.window; });
  // Interface windows talk to each other through broadcast events.
  r.add("shell:event.emit", [](const Args& a, const CallContext&) -> Json {
    auto event = a.get<std::string>("event");
    auto payload = a.opt<Json>("payload").value_or(nullptr);
    // With a target the event goes to that one window label; without one it is broadcast. A
    // missing payload is sent as null.
    if (auto target = a.opt<std::string>("target"))
      events().emit_to(*target, event, payload);
    else
      events().broadcast(event, payload);
    return nullptr;
  });
}

void add_desktop_services(Registry& r, Platform* p) {
  r.add("shell:dialog.open", [p](const Args& a, const CallContext& ctx) -> Json {
    auto options = a.opt<Json>("options").value_or(Json::object());
    OpenDialogOptions o;
    o.title = options.value("title", "");
    o.directory = options.value("directory", false);
    o.multiple = options.value("multiple", false);
    o.default_path = options.value("defaultPath", "");
    o.filters = filters_from(options);
    // The dialog belongs to the calling window, taken from the call context and not from the
    // page's options.
    o.parent_window = ctx.window;
    return guarded([&]() -> Json {
      auto picked = need(p).open_dialog(o);
      // The answer's shape follows the request: null when nothing was picked, the whole list when
      // "multiple" was set, otherwise the first path alone. An empty list in single mode also
      // becomes null, which keeps front() from being called on it.
      if (!picked) return nullptr;
      if (o.multiple) return *picked;
      return picked->empty() ? Json(nullptr) : Json(picked->front());
    });
  });
  r.add("shell:dialog.save", [p](const Args& a, const CallContext& ctx) -> Json {
    auto options = a.opt<Json>("options").value_or(Json::object());
    SaveDialogOptions o;
    o.title = options.value("title", "");
    o.default_path = options.value("defaultPath", "");
    o.filters = filters_from(options);
    o.parent_window = ctx.window;
    return guarded([&]() -> Json {
      auto picked = need(p).save_dialog(o);
      return picked ? Json(*picked) : Json(nullptr);
    });
  });
  r.add("shell:dialog.message", [p](const Args& a, const CallContext&) -> Json {
    return guarded([&]() -> Json {
      return need(p).message_dialog(a.opt<std::string>("title").value_or(std::string(config::kProductName)),
                                    a.get<std::string>("message"),
                                    a.opt<std::string>("kind").value_or("info"),
                                    a.opt<bool>("ask").value_or(false));
    });
  });
  r.add("shell:clipboard.writeText", [p](const Args& a, const CallContext&) -> Json {
    auto text = a.get<std::string>("text");
    return guarded([&]() -> Json {
      need(p).clipboard_write(text);
      return nullptr;
    });
  });
  r.add("shell:clipboard.readText", [p](const Args&, const CallContext&) -> Json {
    return guarded([&]() -> Json { return need(p).clipboard_read(); });
  });
  r.add("shell:opener.openUrl", [p](const Args& a, const CallContext&) -> Json {
    auto url = a.get<std::string>("url");
    if (!is_openable_link(url))
      throw CommandError("not allowed to open '" + url + "': only http, https, mailto and sms links");
    return guarded([&]() -> Json {
      need(p).open_uri(url);
      return nullptr;
    });
  });
  r.add("shell:deeplink.getCurrent", [p](const Args&, const CallContext&) -> Json {
    // Unlike its neighbours this one answers null without a platform: having no start link is an
    // ordinary result, not a refusal.
    if (!p) return nullptr;
    auto urls = p->start_urls();
    return urls.empty() ? Json(nullptr) : Json(urls);
  });
  r.add("shell:process.restart", [p](const Args&, const CallContext&) -> Json {
    need(p).restart();
    return nullptr;
  });
  r.add("shell:process.exit", [p](const Args& a, const CallContext&) -> Json {
    need(p).exit(static_cast<int>(a.opt<std::int64_t>("code").value_or(0)));
    return nullptr;
  });
}

}  // namespace

// Decides by scheme, compared without regard to case, and then by a minimal shape check. It does
// not validate the rest of the address.
bool is_openable_link(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  // Mail and text-message links hand an address and a prepared message to the user's own app.
  if (scheme == "mailto" || scheme == "sms") return colon + 1 < url.size();
  if (scheme != "http" && scheme != "https") return false;
  // Needs a host: "http:foo" or "https:///x" are not links.
  return url.compare(colon, 3, "://") == 0 && url.size() > colon + 3 && url[colon + 3] != '/';
}

// The same set of window, dialog and updater commands is registered whether or not a platform is
// present.
Registry build_services(const ServiceContext& c) {
  Registry r;
  add_app_services(r, c);
  add_store_services(r, c.store);
  add_window_services(r, c.platform);
  add_desktop_services(r, c.platform);
  add_updater_services(r, c.platform, c.addresses, c.update_public_key);
  // When automation is set no refusals are entered, which leaves those names for the caller to
  // register.
  if (!c.automation) add_automation_refusals(r);
  return r;
}

// Leaves platform null and automation false, so window commands refuse and the automation refusals
// are included. The store file sits in the user's data folder.
Registry build_headless_services() {
  ServiceContext c;
  c.store = std::make_shared<KeyValueStore>(paths::data_dir() / "pelgo-data.json");
  c.addresses = Addresses::from_environment();
  return build_services(c);
}

}  // namespace pelgo::shell
