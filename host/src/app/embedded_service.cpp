/*
 * Builds the service's options once, then lets the port helper call back with a port to start a
 * server on; the server and its launch key go back to the caller together.
 */
#include "app/embedded_service.hpp"

#include "core/paths.hpp"
#include "core/service_port.hpp"
#include "core/startup_trace.hpp"

namespace pelgo::app {

EmbeddedService start_embedded_service(bool test_control) {
  service::Options so;
  so.data_dir = paths::data_dir() / "service";
  so.test_control = test_control;
  so.launch_key = service::make_launch_key();
  EmbeddedService out{nullptr, so.launch_key};
  service_port::listen_on_remembered_port(paths::data_dir() / "service.port", [&](int port) {
    // Only the port changes from call to call; the data directory and launch key stay the same.
    so.port = port;
    out.server.reset();  // a server that could not listen lets go of its data first
    out.server = std::make_unique<service::Server>(so);
    out.server->start();
    return out.server->port();
  });
  startup_trace::mark("embedded service listening");
  return out;
}

}  // namespace pelgo::app
