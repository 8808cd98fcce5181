#pragma once
// Named gates for the test control interface: a request caught by a hold waits at its gate
// until the test releases it, so a test can keep an upload at a known point for as long as
// it needs, whatever the machine's speed, and read how many requests are waiting there.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelgo::service {

class Holds {
 public:
  // Opens the gate `name`, or keeps the one already open.
  void open(const std::string& name);
  // Waits until the gate is released; returns at once when no gate of that name is open.
  void wait(const std::string& name);
  // How many requests wait at the gate now; nothing for a gate that is not open.
  std::optional<std::size_t> waiting(const std::string& name) const;
  // Lets every waiting request go and closes the gate: how many went, nothing for no gate.
  std::optional<std::size_t> release(const std::string& name);
  void release_all();

 private:
  struct Gate {
    std::size_t waiting = 0;
    bool released = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::shared_ptr<Gate>> gates_;
};

}  // namespace pelgo::service
