#pragma once
// The host side of the bridge: which messages from a page become calls.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelgo::shell {

struct BridgeCall {
  long long id = 0;
  std::string command;
  nlohmann::json args;
};

struct BridgeMessage {
  enum class Verdict { Call, Malformed, NotFromTopFrame };
  Verdict verdict = Verdict::Malformed;
  std::optional<BridgeCall> call;  // with Verdict::Call only
};

// Only the interface's own page in the top frame may call: a message needs a whole-number
// `id`, a text `cmd` and the page's `token` (frames, which see the handler too, do not know
// it), and the page must be on the asset origin. `page_uri` is null while the view has none.
BridgeMessage read_bridge_message(const nlohmann::json& message, const std::string& token,
                                  const char* page_uri);

}  // namespace pelgo::shell
