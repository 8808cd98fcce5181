/*
 * Blocks threads at named gates until another thread releases them, with one mutex guarding the
 * map and every gate's state. Opening adds a gate to the map; releasing marks it and takes it out,
 * while its waiters still hold it.
 */
#include "testing/holds.hpp"

namespace pelgo::service {

void Holds::open(const std::string& name) {
  std::lock_guard lock(mutex_);
  gates_.try_emplace(name, std::make_shared<Gate>());
}

void Holds::wait(const std::string& name) {
  std::unique_lock lock(mutex_);
  auto it = gates_.find(name);
  if (it == gates_.end()) return;
  // The gate is kept by its waiters: a gate of the same name opened after the release is another.
  std::shared_ptr<Gate> gate = it->second;
  ++gate->waiting;
  changed_.wait(lock, [&gate] { return gate->released; });
}

std::optional<std::size_t> Holds::waiting(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = gates_.find(name);
  if (it == gates_.end()) return std::nullopt;
  return it->second->waiting;
}

std::optional<std::size_t> Holds::release(const std::string& name) {
  std::optional<std::size_t> went;
  {
    std::lock_guard lock(mutex_);
    auto it = gates_.find(name);
    if (it == gates_.end()) return std::nullopt;
    it->second->released = true;
    went = it->second->waiting;
    gates_.erase(it);
  }
  // All gates share this condition variable, so everyone is woken and those whose gate is still
  // closed go back to waiting.
  changed_.notify_all();
  return went;
}

void Holds::release_all() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [name, gate] : gates_) gate->released = true;
    gates_.clear();
  }
  changed_.notify_all();
}

}  // namespace pelgo::service
