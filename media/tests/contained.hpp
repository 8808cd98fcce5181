#pragma once
// Runs work in a forked child whose address space may grow by at most `budget` bytes, so a
// decoder that allocates before refusing shows up as a failure instead of taking the machine.
#include <cstdint>
#include <functional>
#include <string>

namespace pelgo::media::testing {

// What `work` returned, "refused: <MediaError text>", "escaped: <other exception>", or how the
// child died. A CPU-time ceiling ends a child that never finishes.
std::string contained(const std::function<std::string()>& work, std::uint64_t budget);

// The growth of resident memory (peak minus start) while `work` runs in a forked child.
std::uint64_t peak_memory_growth(const std::function<void()>& work);

// What `work` returned or its "refused: …" text, when the resident memory of the forked child
// running it grew by at most `budget`; otherwise "over budget: N MiB". No address-space limit is
// set, so what a decoder would really take is measured.
std::string within_resident_budget(const std::function<std::string()>& work, std::uint64_t budget);

}  // namespace pelgo::media::testing
