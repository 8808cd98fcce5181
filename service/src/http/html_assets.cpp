/*
 * Looks up a built-in asset by its exact path and returns the table's own view, without copying
 * the contents.
 */
#include "http/html_assets.hpp"

#include <stdexcept>

namespace pelgo::service {

std::string_view embedded_file(const EmbeddedFiles& files, const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) throw std::logic_error("No page asset " + path + " was built into the service");
  return it->second;
}

}  // namespace pelgo::service
