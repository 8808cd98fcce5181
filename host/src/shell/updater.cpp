#include "shell/updater.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/config.hpp"
#include "app/events.hpp"
#include "shell/minisign.hpp"

namespace pelgo::shell::updater {
namespace {

struct Parsed {
  std::vector<long> parts;
  bool prerelease = false;
};

Parsed parse_version(std::string v) {
  if (!v.empty() && (v[0] == 'v' || v[0] == 'V')) v.erase(0, 1);
  Parsed p;
  auto dash = v.find_first_of("-+");
  if (dash != std::string::npos) {
    p.prerelease = v[dash] == '-';
    v.resize(dash);
  }
  std::istringstream in(v);
  for (std::string part; std::getline(in, part, '.');) {
    try {
      p.parts.push_back(std::stol(part));
    } catch (...) {
      throw std::runtime_error("the update feed's version '" + v + "' is not a version");
    }
  }
  if (p.parts.empty()) throw std::runtime_error("the update feed's version is empty");
  while (p.parts.size() < 3) p.parts.push_back(0);
  return p;
}

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Curl make_curl(const std::string& url) {
  Curl c(curl_easy_init(), curl_easy_cleanup);
  if (!c) throw std::runtime_error("cannot start an HTTP request");
  curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
  return c;
}

void perform(CURL* c, const std::string& what) {
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) throw std::runtime_error("could not fetch the " + what + ": " + curl_easy_strerror(rc));
}

size_t append_to_string(char* p, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(p, size * n);
  return size * n;
}

}  // namespace

int compare_versions(const std::string& a, const std::string& b) {
  Parsed pa = parse_version(a), pb = parse_version(b);
  if (pa.parts != pb.parts) return pa.parts < pb.parts ? -1 : 1;
  if (pa.prerelease != pb.prerelease) return pa.prerelease ? -1 : 1;
  return 0;
}

std::optional<Release> check(const std::string& endpoint, const std::string& current) {
  if (endpoint.empty()) throw std::runtime_error("no update feed is configured");
  auto c = make_curl(endpoint);
  std::string body;
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, append_to_string);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &body);
  perform(c.get(), "update feed");
  auto feed = nlohmann::json::parse(body, nullptr, false);
  if (!feed.is_object() || !feed.contains("version") || !feed["version"].is_string())
    throw std::runtime_error("the update feed is not valid");
  Release r;
  r.version = feed["version"].get<std::string>();
  if (compare_versions(r.version, current) <= 0) return std::nullopt;
  r.notes = feed.value("notes", "");
  r.date = feed.value("pub_date", "");
  const auto& platforms = feed.value("platforms", nlohmann::json::object());
  if (!platforms.contains(kPlatformKey) || !platforms[kPlatformKey].is_object())
    throw std::runtime_error(std::string("the update feed has no package for ") + kPlatformKey);
  const auto& entry = platforms[kPlatformKey];
  r.url = entry.value("url", "");
  r.signature = entry.value("signature", "");
  if (r.url.empty() || r.signature.empty()) throw std::runtime_error("the update feed's package entry is incomplete");
  return r;
}

void download_and_install(const Release& release, const std::string& public_key, const std::filesystem::path& target,
                          const std::function<void(const Progress&)>& on_progress) {
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("cannot write the update next to " + target.string());
  std::unique_ptr<FILE, decltype(&fclose)> out(fdopen(fd, "wb"), fclose);
  struct Removal {
    std::string path;
    bool keep = false;
    ~Removal() {
      if (!keep) ::unlink(path.c_str());
    }
  } removal{tmpl};

  struct Sink {
    FILE* file;
    Progress progress;
    const std::function<void(const Progress&)>* notify;
  } sink{out.get(), {}, &on_progress};
  auto c = make_curl(release.url);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, +[](char* p, size_t size, size_t n, void* ud) -> size_t {
    auto* s = static_cast<Sink*>(ud);
    size_t written = fwrite(p, size, n, s->file) * size;
    s->progress.received += written;
    if (*s->notify) (*s->notify)(s->progress);
    return written;
  });
  curl_easy_setopt(c.get(), CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(c.get(), CURLOPT_HEADERFUNCTION, +[](char* p, size_t size, size_t n, void* ud) -> size_t {
    auto* s = static_cast<Sink*>(ud);
    std::string line(p, size * n);
    const std::string key = "content-length:";
    if (line.size() > key.size() && strncasecmp(line.c_str(), key.c_str(), key.size()) == 0) {
      try {
        s->progress.total = std::stoull(line.substr(key.size()));
      } catch (...) {
      }
    }
    return size * n;
  });
  perform(c.get(), "update package");
  if (fflush(out.get()) != 0 || fsync(fileno(out.get())) != 0) throw std::runtime_error("cannot write the update");
  out.reset();

  try {
    minisign::verify_file(tmpl, release.signature, public_key);
  } catch (const minisign::VerifyError& e) {
    throw std::runtime_error(std::string("the update was refused: ") + e.what());
  }
  std::filesystem::permissions(tmpl, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  std::error_code ec;
  std::filesystem::rename(tmpl, target, ec);
  if (ec) throw std::runtime_error("cannot install the update over " + target.string() + ": " + ec.message());
  removal.keep = true;
}

}  // namespace pelgo::shell::updater

namespace pelgo::shell {

void add_updater_services(Registry& r, Platform* platform, const Addresses& addresses) {
  // An empty build setting means the studio service publishes the feed.
  auto endpoint = [addresses] {
    std::string e = config::update_endpoint();
    return e.empty() && !addresses.service.empty() ? addresses.service + "/updater/latest.json" : e;
  };
  r.add("shell:updater.check", [endpoint](const Args&, const CallContext&) -> Json {
    try {
      auto release = updater::check(endpoint(), std::string(config::kVersion));
      if (!release) return {{"available", false}, {"current_version", config::kVersion}};
      return {{"available", true},    {"current_version", config::kVersion}, {"version", release->version},
              {"notes", release->notes}, {"date", release->date}};
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
  });
  r.add("shell:updater.downloadAndInstall", [endpoint, platform](const Args&, const CallContext& ctx) -> Json {
    if (!platform) throw CommandError("this needs the program's windows; it is not available here");
    try {
      auto release = updater::check(endpoint(), std::string(config::kVersion));
      if (!release) throw CommandError("there is no newer version to install");
      std::string window = ctx.window;
      events().emit_to(window, "updater://progress", {{"event", "Started"}});
      updater::download_and_install(*release, std::string(config::update_public_key()),
                                    std::filesystem::read_symlink("/proc/self/exe"),
                                    [window, last = std::uint64_t{0}](const updater::Progress& p) mutable {
                                      // One event per 256 KiB keeps the page responsive.
                                      if (p.received - last < (256u << 10) && (!p.total || p.received < *p.total))
                                        return;
                                      last = p.received;
                                      Json data = {{"event", "Progress"}, {"received", p.received}};
                                      if (p.total) data["total"] = *p.total;
                                      events().emit_to(window, "updater://progress", data);
                                    });
      events().emit_to(window, "updater://progress", {{"event", "Finished"}});
      return nullptr;
    } catch (const CommandError&) {
      throw;
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
  });
}

}  // namespace pelgo::shell
