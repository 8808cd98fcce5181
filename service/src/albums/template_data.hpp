#pragma once
// The album page template catalogue (assets/album-templates.json), built into the service.
#include <string_view>

namespace pelgo::service::albums {

std::string_view album_templates_json();

}  // namespace pelgo::service::albums
