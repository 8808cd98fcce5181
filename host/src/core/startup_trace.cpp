#include "core/startup_trace.hpp"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace pelgo::startup_trace {
namespace {

double clock_ms(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double boot_ms() { return clock_ms(CLOCK_BOOTTIME); }

// The kernel keeps the process start in clock ticks since boot (field 22 of /proc/self/stat),
// which also counts the dynamic loader and static initialisers before main. A tick is 10 ms.
double process_start_ms() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) may hold spaces; the fields after it follow its closing ')'.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return boot_ms();
  const char* p = stat.c_str() + close + 1;
  for (int field = 2; field < 22 && *p; ++p)
    if (*p == ' ') ++field;
  return double(std::strtoull(p, nullptr, 10)) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

struct Trace {
  std::atomic<bool> on;
  double origin_ms = 0;
  Trace() {
    const char* v = std::getenv("PELGO_STARTUP_TRACE");
    on = v && std::strcmp(v, "1") == 0;
    if (on) origin_ms = process_start_ms();
  }
};

Trace& trace() {
  static Trace t;
  return t;
}

void print_at(double at_boot_ms, std::string_view what) {
  std::fprintf(stderr, "[startup] %7.1f ms  %.*s\n", at_boot_ms - trace().origin_ms, int(what.size()),
               what.data());
}

void print(std::string_view what) { print_at(boot_ms(), what); }

}  // namespace

bool active() { return trace().on.load(std::memory_order_relaxed); }

void mark(std::string_view what) {
  if (active()) print(what);
}

void mark_at_epoch(double epoch_ms, std::string_view what) {
  if (active()) print_at(epoch_ms - (clock_ms(CLOCK_REALTIME) - boot_ms()), what);
}

void finish(std::string_view what) {
  if (trace().on.exchange(false)) print(what);
}

}  // namespace pelgo::startup_trace
