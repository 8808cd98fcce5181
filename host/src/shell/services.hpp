#pragma once
// The shell's own services, answered under "shell:" names for every window.
#include <functional>
#include <memory>

#include "core/addresses.hpp"
#include "core/config.hpp"
#include "core/registry.hpp"
#include "shell/platform.hpp"
#include "shell/store.hpp"

namespace pelgo::shell {

struct ServiceContext {
  Platform* platform = nullptr;  // null in `pelgo invoke`: services that need windows refuse
  std::shared_ptr<KeyValueStore> store;
  Addresses addresses;
  std::string update_public_key{config::update_public_key()};  // signs update packages
  bool automation = false;  // the caller adds the automation services; otherwise they are refused
};

Registry build_services(const ServiceContext& context);

// For `pelgo invoke`: no windows, the user's store, addresses from the environment.
Registry build_headless_services();

// Links the system browser may open: http, https and mailto only.
bool is_openable_link(const std::string& url);

}  // namespace pelgo::shell
