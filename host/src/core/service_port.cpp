/*
 * Reads the last port from a small text file, offers it to the caller's listen function and writes
 * back the port obtained.
 */
#include "core/service_port.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pelgo::service_port {
namespace {

// Returns 0 for a missing file, unreadable text or a number outside 1 to 65535, such as 70000.
int remembered(const std::filesystem::path& file) {
  std::ifstream in(file);
  int port = 0;
  if (!(in >> port) || port < 1 || port > 65535) return 0;
  return port;
}

void remember(const std::filesystem::path& file, int port) {
  std::error_code ec;
  // The error code is ignored here; if the folder is missing, opening the file fails and is
  // reported below. The service still runs without a remembered port.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::trunc);
  out << port << '\n';
  if (!out) std::fprintf(stderr, "[service] could not remember the port in '%s'\n", file.c_str());
}

}  // namespace

int listen_on_remembered_port(const std::filesystem::path& file, const std::function<int(int)>& listen) {
  int port = 0;
  if (int last = remembered(file); last != 0) {
    try {
      port = listen(last);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[service] port %d is not free (%s); taking another\n", last, e.what());
    }
  }
  // Zero means that no port was remembered or that the attempt threw.
  if (port == 0) port = listen(0);
  remember(file, port);
  return port;
}

}  // namespace pelgo::service_port
