/*
 * Sorts a page's message by shape first and sender second, and builds a call only from one that
 * passes both.
 */
#include "shell/bridge_message.hpp"

#include "core/config.hpp"

namespace pelgo::shell {

BridgeMessage read_bridge_message(const nlohmann::json& message, const std::string& token,
                                  const char* page_uri) {
  // These type checks come first because the get<>() calls at the end would throw on other types.
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number_integer() ||
      !message.contains("cmd") || !message["cmd"].is_string())
    return {BridgeMessage::Verdict::Malformed, std::nullopt};
  const auto sent = message.find("token");
  if (sent == message.end() || !sent->is_string() || *sent != token || !page_uri ||
      std::string_view(page_uri).rfind(config::kAssetOrigin, 0) != 0)
    return {BridgeMessage::Verdict::NotFromTopFrame, std::nullopt};
  // Missing `args` become an empty object; present ones pass on whatever their type.
  auto args = message.value("args", nlohmann::json::object());
  return {BridgeMessage::Verdict::Call,
          BridgeCall{message["id"].get<long long>(), message["cmd"].get<std::string>(), std::move(args)}};
}

}  // namespace pelgo::shell
