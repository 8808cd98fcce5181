#pragma once
// An opt-in trace of the start-up (PELGO_STARTUP_TRACE=1): one line on standard error per step,
// with the milliseconds since the process started, until the main window's first paint.
#include <string_view>

namespace pelgo::startup_trace {

// Whether the trace is on and the first paint has not been reported yet.
bool active();

// "[startup] 123.4 ms  <what>", when active.
void mark(std::string_view what);

// The same for a step the page timed itself, in milliseconds since the Unix epoch.
void mark_at_epoch(double epoch_ms, std::string_view what);

// Reports the first paint and ends the trace.
void finish(std::string_view what);

}  // namespace pelgo::startup_trace
