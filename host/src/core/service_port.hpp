#pragma once
// The embedded studio service keeps its port from one run of the program to the next, as a
// real service keeps its address: upload addresses stored by an interrupted upload and
// gallery links already sent to clients name that port.
#include <filesystem>
#include <functional>

namespace pelgo::service_port {

// Calls `listen` with the port remembered in `file` and, when there is none or `listen`
// throws (the port is taken now), with 0 for any free port. `listen` answers the port it got,
// which is remembered for the next run. Exceptions of the last call propagate.
int listen_on_remembered_port(const std::filesystem::path& file, const std::function<int(int)>& listen);

}  // namespace pelgo::service_port
