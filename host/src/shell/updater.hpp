#pragma once
// Self-update from a signed feed: check, download with progress, verify, install.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/addresses.hpp"
#include "core/registry.hpp"
#include "shell/platform.hpp"

namespace pelgo::shell::updater {

// The feed entry key of this build's platform.
inline constexpr const char* kPlatformKey = "linux-x86_64";

struct Release {
  std::string version;
  std::string notes;
  std::string date;
  std::string url;        // the package for this platform
  std::string signature;  // minisign signature (file text or its Base64)
};

// -1, 0, 1 comparing dotted versions ("v" prefix and a "-pre" suffix allowed; a pre-release is older).
int compare_versions(const std::string& a, const std::string& b);

// Reads the feed (https, or http on loopback); nullopt when it offers nothing newer than
// `current`. Throws std::runtime_error.
std::optional<Release> check(const std::string& endpoint, const std::string& current);

struct Progress {
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
};

// Downloads the package beside `target` and replaces `target` with it (executable, by rename).
// Refused unless the release is newer than `current`, the feed and package come over https
// (http only on loopback, never a redirect down to it), the signature verifies against
// `public_key`, and its trusted comment names the release's version ("version:X"). Nothing is
// installed on any failure. Throws std::runtime_error.
void download_and_install(const Release& release, const std::string& current, const std::string& public_key,
                          const std::filesystem::path& target,
                          const std::function<void(const Progress&)>& on_progress);

}  // namespace pelgo::shell::updater

namespace pelgo::shell {
// "shell:updater.check" and "shell:updater.downloadAndInstall" (progress as "updater://progress").
// Installs over the program file resolved at start; `public_key` signs the packages.
void add_updater_services(Registry& registry, Platform* platform, const Addresses& addresses,
                          const std::string& public_key);
}  // namespace pelgo::shell
