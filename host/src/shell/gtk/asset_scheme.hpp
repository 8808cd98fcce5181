#pragma once
#include <webkit2/webkit2.h>

#include <string>

namespace pelgo::shell::gtk {

// Serves the compiled interface from memory on app://localhost/ under `content_policy`.
void register_asset_scheme(WebKitWebContext* context, std::string content_policy);

}  // namespace pelgo::shell::gtk
