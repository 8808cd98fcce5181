#pragma once
// Standard base64 (with padding) for files carried inside JSON bodies.
#include <optional>
#include <string>
#include <string_view>

namespace pelgo::service {

std::string base64_encode(std::string_view bytes);
// Nothing when the text is not base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace pelgo::service
