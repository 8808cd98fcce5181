#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace pelgo::shell {

// The page side of the bridge, injected into the top frame before any page script. A
// web view backend needs only two primitives: post a message, evaluate a script.
// Every message carries `token`: frames see the message handler too, but only the top
// frame's injected script knows the token. `config` is there from the first script on
// (`__PELGO__.config`), so the first screen needs no call for it.
std::string bridge_script(const std::string& window_label, const std::string& token,
                          const nlohmann::json& config);

// The script that settles call `id` in the page.
std::string resolve_script(long long id, bool ok, const std::string& value_json);
// The script that delivers an event to the page's listeners.
std::string dispatch_script(const std::string& event, const std::string& payload_json);

}  // namespace pelgo::shell
