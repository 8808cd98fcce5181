#pragma once
#include <webkit2/webkit2.h>

namespace pelgo::shell::gtk {

// Serves the compiled interface from memory on app://localhost/ with the configured
// Content-Security-Policy.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace pelgo::shell::gtk
