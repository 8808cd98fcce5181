#pragma once
// Splits a fuzz input into fields at a separator (a newline unless the fields are multi-line
// text themselves), so that seeds stay readable: the first N-1 fields, then everything after
// them as the last one; missing fields are empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelgo::fuzz {

template <std::size_t N>
std::array<std::string, N> input_fields(const std::uint8_t* data, std::size_t size, char separator = '\n') {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::array<std::string, N> out;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const auto nl = rest.find(separator);
    out[i] = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  out[N - 1] = rest;
  return out;
}

// Stops the run as a finding when a property the code promises does not hold.
inline void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace pelgo::fuzz
