/*
 * Checks that a listening port is remembered in a file and tried first on the next run. Fake
 * listen functions record the ports they are asked for, so no socket is opened and the order of
 * attempts can be compared exactly.
 */
#include <fstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/service_port.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::service_port {
namespace {

using pelgo::testing::TempDir;
using pelgo::testing::write_file;

TEST(ServicePort, KeepsThePortAcrossRunsAndTakesAnotherWhenItIsTaken) {
  TempDir tmp;
  // Nothing here creates the service folder, so remembering the port has to make it.
  const auto file = tmp.path() / "service" / "port";
  std::vector<int> asked;
  auto free_ports = [&](int port) {
    asked.push_back(port);
    // Port 0 asks for any port and gets 41001; any other request is granted as asked.
    return port == 0 ? 41001 : port;
  };
  EXPECT_EQ(listen_on_remembered_port(file, free_ports), 41001);  // first run: any port
  EXPECT_EQ(listen_on_remembered_port(file, free_ports), 41001);  // next run: the same
  EXPECT_EQ(asked, (std::vector<int>{0, 41001}));

  asked.clear();
  auto taken = [&](int port) {
    asked.push_back(port);
    if (port == 41001) throw std::runtime_error("cannot listen on 127.0.0.1:41001");
    return 41002;
  };
  EXPECT_EQ(listen_on_remembered_port(file, taken), 41002);
  EXPECT_EQ(asked, (std::vector<int>{41001, 0}));
  // free_ports returns what it is asked for, so 41002 shows that the replacement was written over
  // 41001.
  EXPECT_EQ(listen_on_remembered_port(file, free_ports), 41002);
}

TEST(ServicePort, AnUnreadableRememberedPortCountsAsNoneAndAFailedListenPropagates) {
  TempDir tmp;
  const auto file = tmp.path() / "port";
  // Empty, not a number, the any-port value 0, above 65535 and negative: none can be a remembered
  // port, so the only request is for 0.
  for (const char* text : {"", "x", "0", "70000", "-5"}) {
    write_file(file, text);
    std::vector<int> asked;
    EXPECT_EQ(listen_on_remembered_port(file,
                                        [&](int p) {
                                          asked.push_back(p);
                                          return 41003;
                                        }),
              41003)
        << text;
    EXPECT_EQ(asked, (std::vector<int>{0})) << text;
  }
  // With nothing remembered, the request for any port is the last resort, and its exception
  // reaches the caller.
  EXPECT_THROW(listen_on_remembered_port(tmp.path() / "none",
                                         [](int) -> int { throw std::runtime_error("no sockets"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace pelgo::service_port
