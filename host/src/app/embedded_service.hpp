#pragma once
// The studio service inside the program, when no outside one is named.
#include <memory>
#include <string>

#include "pelgo_service/server.hpp"

namespace pelgo::app {

struct EmbeddedService {
  std::unique_ptr<service::Server> server;
  std::string launch_key;
};

// Listens on the port remembered from the last run when it is free. Runs off the main thread
// too; throws when the service cannot start.
EmbeddedService start_embedded_service(bool test_control);

}  // namespace pelgo::app
