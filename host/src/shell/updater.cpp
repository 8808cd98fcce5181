/*
 * Finds, downloads, verifies and installs a newer build of the program. check() fetches the feed
 * and returns a release when its version beats the current one; download_and_install() streams the
 * package to a temporary file, verifies its signature and the version named there, and renames it
 * over the target. The two commands at the end join these steps and turn failures into
 * CommandError. The order is essential: nothing replaces the target until every check has passed.
 */
#include "shell/updater.hpp"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/config.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "shell/minisign.hpp"
#include "transfer/http_client.hpp"

namespace pelgo::shell::updater {
namespace {

// The numeric fields of a version, padded to at least three, and whether a "-" suffix followed
// them.
struct Parsed {
  std::vector<long> parts;
  bool prerelease = false;
};

// Splits a version into numbers. "v1.2-beta" loses its "v", is cut at the dash and marked as a
// pre-release, and yields 1, 2, 0 after padding. Unusable text throws std::runtime_error, a type
// that names_version relies on.
Parsed parse_version(std::string v) {
  if (!v.empty() && (v[0] == 'v' || v[0] == 'V')) v.erase(0, 1);
  Parsed p;
  auto dash = v.find_first_of("-+");
  if (dash != std::string::npos) {
    // Whichever of "-" and "+" comes first decides: "1.2.0+build" is an ordinary release, and its
    // suffix is dropped.
    p.prerelease = v[dash] == '-';
    v.resize(dash);
  }
  std::istringstream in(v);
  for (std::string part; std::getline(in, part, '.');) {
    try {
      p.parts.push_back(std::stol(part));
    } catch (...) {
      // Conversion errors from std::stol, both non-numeric and out of range, are replaced by one
      // message that names the version.
      throw std::runtime_error("the update feed's version '" + v + "' is not a version");
    }
  }
  if (p.parts.empty()) throw std::runtime_error("the update feed's version is empty");
  while (p.parts.size() < 3) p.parts.push_back(0);
  return p;
}

// Expects the host as curl reports it, with brackets around an IPv6 address.
bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  // The prefix alone would also match a name such as "127.example.com"; inet_pton accepts nothing
  // but a complete dotted IPv4 address.
  return host.rfind("127.", 0) == 0 && inet_pton(AF_INET, host.c_str(), &v4) == 1;
}

// Update traffic travels over https. Plain http is allowed only to this machine's loopback
// (the embedded service), where no network lies between the program and the feed.
void require_secure(const std::string& url, const std::string& what) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  char* scheme = nullptr;
  char* host = nullptr;
  bool valid = parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
               curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (valid) curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);  // none for file: addresses
  // Copied into strings before the curl buffers are released; a part that was not found becomes an
  // empty string, which matches no accepted case.
  std::string scheme_text = scheme ? scheme : "", host_text = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (!valid) throw std::runtime_error("the " + what + " address is not valid");
  if (scheme_text == "https" || (scheme_text == "http" && is_loopback_host(host_text))) return;
  throw std::runtime_error("the " + what + " must be fetched over https");
}

// The signed comment names the build it belongs to, as a field "version:X" among its
// tab- or space-separated fields.
bool names_version(const std::string& comment, const std::string& version) {
  std::istringstream fields(comment);
  for (std::string field; fields >> field;) {
    if (field.rfind("version:", 0) != 0) continue;
    try {
      // The value starts after the 8 characters of "version:". Comparing parsed versions instead
      // of text lets "version:v1.4" name release 1.4.0. A malformed field is skipped and the
      // search goes on.
      if (compare_versions(field.substr(8), version) == 0) return true;
    } catch (const std::runtime_error&) {
    }
  }
  return false;
}

// Downloads go through the transfer area's client, redirects followed.
transfer::ClientSettings client_settings() {
  transfer::ClientSettings settings;
  settings.connect_timeout = std::chrono::seconds(30);
  settings.read_timeout = std::chrono::seconds(60);
  settings.follow_redirects = true;
  return settings;
}

// Runs a prepared exchange and throws on a transport error or an HTTP status of 400 and above. The
// redirect limit also holds for a feed that began on loopback http: its redirects must lead to
// https.
void perform(transfer::Exchange& exchange, const std::string& what) {
  // A redirect may never step down from https.
  curl_easy_setopt(exchange.handle(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  exchange.perform();
  if (!exchange.ok()) throw std::runtime_error("could not fetch the " + what + ": " + exchange.error_text());
  if (exchange.status() >= 400)
    throw std::runtime_error("could not fetch the " + what + ": HTTP " + std::to_string(exchange.status()));
}

}  // namespace

// Numbers are compared field by field, so 1.10.0 is newer than 1.9.0. The pre-release mark counts
// just as a tie-breaker: 1.2.0-rc1 is older than 1.2.0, while 1.2.0-rc1 and 1.2.0-rc2 compare as
// equal because suffix text is not kept.
int compare_versions(const std::string& a, const std::string& b) {
  Parsed pa = parse_version(a), pb = parse_version(b);
  if (pa.parts != pb.parts) return pa.parts < pb.parts ? -1 : 1;
  if (pa.prerelease != pb.prerelease) return pa.prerelease ? -1 : 1;
  return 0;
}

std::optional<Release> check(const std::string& endpoint, const std::string& current) {
  if (endpoint.empty()) throw std::runtime_error("no update feed is configured");
  require_secure(endpoint, "update feed");
  transfer::Exchange exchange(endpoint, client_settings());
  perform(exchange, "update feed");
  const std::string& body = exchange.body();
  // Parsing without exceptions gives a discarded value for bad JSON, which fails the object test
  // below.
  auto feed = nlohmann::json::parse(body, nullptr, false);
  if (!feed.is_object() || !feed.contains("version") || !feed["version"].is_string())
    throw std::runtime_error("the update feed is not valid");
  Release r;
  r.version = feed["version"].get<std::string>();
  // Tested before the package entry is looked at, so a feed that offers nothing newer is not an
  // error even if it lacks a package for this platform.
  if (compare_versions(r.version, current) <= 0) return std::nullopt;
  r.notes = feed.value("notes", "");
  r.date = feed.value("pub_date", "");
  // value() returns a copy; binding it to a const reference keeps that copy alive to the end of
  // the function, which the entry reference below depends on.
  const auto& platforms = feed.value("platforms", nlohmann::json::object());
  if (!platforms.contains(kPlatformKey) || !platforms[kPlatformKey].is_object())
    throw std::runtime_error(std::string("the update feed has no package for ") + kPlatformKey);
  const auto& entry = platforms[kPlatformKey];
  r.url = entry.value("url", "");
  r.signature = entry.value("signature", "");
  if (r.url.empty() || r.signature.empty())
    throw std::runtime_error("the update feed's package entry is incomplete");
  return r;
}

void download_and_install(const Release& release, const std::string& current, const std::string& public_key,
                          const std::filesystem::path& target,
                          const std::function<void(const Progress&)>& on_progress) {
  // Repeated here although check() tests it too, so that this function refuses a downgrade
  // whichever caller supplies the release.
  if (compare_versions(release.version, current) <= 0)
    throw std::runtime_error("the update was refused: version " + release.version + " is not newer than " +
                             current);
  require_secure(release.url, "update package");
  // Placed beside the target so that the final rename stays on one filesystem and replaces the
  // file in a single step.
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("cannot write the update next to " + target.string());
  std::unique_ptr<FILE, decltype(&fclose)> out(fdopen(fd, "wb"), fclose);
  // Deletes the temporary file on every exit by exception from here on, until keep is set.
  struct Removal {
    std::string path;
    bool keep = false;
    ~Removal() {
      if (!keep) ::unlink(path.c_str());
    }
  } removal{tmpl};

  Progress progress;
  transfer::Exchange exchange(release.url, client_settings());
  exchange.set_sink([&](std::string_view chunk, std::string& error) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size()) {
      error = "cannot write the update";
      return false;
    }
    // Counted after a successful write, so the reported progress never runs ahead of what was
    // handed to the output stream.
    progress.received += chunk.size();
    if (!progress.total) {
      // The length is looked up when body data arrives, since the response headers are not known
      // earlier. If it is missing or not a number, total stays empty and the download continues.
      if (auto length = exchange.header("content-length")) {
        try {
          progress.total = std::stoull(*length);
        } catch (...) {
        }
      }
    }
    if (on_progress) on_progress(progress);
    return true;
  });
  perform(exchange, "update package");
  // fflush moves the stdio buffer to the kernel and fsync moves it to disk. Verification reads the
  // file by name, so bytes left in the buffer would be missing from what it sees.
  if (fflush(out.get()) != 0 || fsync(fileno(out.get())) != 0)
    throw std::runtime_error("cannot write the update");
  out.reset();

  std::string comment;
  try {
    // Returns the signature's comment, used next to tie the package to the release version.
    comment = minisign::verify_file(tmpl, release.signature, public_key);
  } catch (const minisign::VerifyError& e) {
    throw std::runtime_error(std::string("the update was refused: ") + e.what());
  }
  // Without this an older signed build could be served under a newer feed version.
  if (!names_version(comment, release.version))
    throw std::runtime_error("the update was refused: its signature does not name version " +
                             release.version);
  // mkstemp made the file readable by its owner alone. It becomes 0755 before the rename, so the
  // target is executable from the moment it is replaced.
  std::filesystem::permissions(tmpl, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  std::error_code ec;
  // On Linux a running program keeps its old file open under the replaced name, so the new build
  // takes effect at the next start.
  std::filesystem::rename(tmpl, target, ec);
  if (ec) throw std::runtime_error("cannot install the update over " + target.string() + ": " + ec.message());
  // Set after the rename has succeeded, when the temporary name no longer exists.
  removal.keep = true;
}

}  // namespace pelgo::shell::updater

namespace pelgo::shell {

void add_updater_services(Registry& r, Platform* platform, const Addresses& addresses,
                          const std::string& public_key) {
  // Holds its own copy of the addresses and works out the feed address at each call.
  auto endpoint = [addresses] { return update_feed_address(addresses); };
  r.add("shell:updater.check", [endpoint](const Args&, const CallContext&) -> Json {
    try {
      auto release = updater::check(endpoint(), std::string(config::kVersion));
      if (!release) return {{"available", false}, {"current_version", config::kVersion}};
      return {{"available", true},
              {"current_version", config::kVersion},
              {"version", release->version},
              {"notes", release->notes},
              {"date", release->date}};
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    }
  });
  r.add("shell:updater.downloadAndInstall",
        [endpoint, platform, public_key](const Args&, const CallContext& ctx) -> Json {
          if (!platform) throw CommandError("this needs the program's windows; it is not available here");
          try {
            // Reads the feed again instead of accepting a release from the page, so the page has
            // no say in the address, version or signature used.
            auto release = updater::check(endpoint(), std::string(config::kVersion));
            if (!release) throw CommandError("there is no newer version to install");
            std::string window = ctx.window;
            // Sent once a newer release is known. If a later step fails there is no "Finished"
            // event; the page learns of it from the command's error.
            events().emit_to(window, "updater://progress", {{"event", "Started"}});
            const auto& program = paths::program_file();
            if (program.empty()) throw CommandError("the program's own file could not be found");
            updater::download_and_install(
                *release, std::string(config::kVersion), public_key, program,
                [window, last = std::uint64_t{0}](const updater::Progress& p) mutable {
                  // One event per 256 KiB keeps the page responsive.
                  if (p.received - last < (256u << 10) && (!p.total || p.received < *p.total)) return;
                  last = p.received;
                  Json data = {{"event", "Progress"}, {"received", p.received}};
                  if (p.total) data["total"] = *p.total;
                  events().emit_to(window, "updater://progress", data);
                });
            events().emit_to(window, "updater://progress", {{"event", "Finished"}});
            return nullptr;
          } catch (const CommandError&) {
            // Rethrown unchanged, so the refusals raised inside this block keep their type and
            // text; other exceptions are converted below.
            throw;
          } catch (const std::exception& e) {
            throw CommandError(e.what());
          }
        });
}

}  // namespace pelgo::shell
