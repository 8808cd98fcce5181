#pragma once
// Named arguments of one host command call, with the checks and messages every command shares.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelgo {

using Json = nlohmann::json;

// A command failure carrying the exact text the interface receives.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  Args(std::string command, Json object);

  // Required argument; a missing or mistyped value fails naming the argument and the command.
  template <class T>
  T get(std::string_view key) const;

  // Optional argument: absent or null gives nullopt; a present value of the wrong type still fails.
  template <class T>
  std::optional<T> opt(std::string_view key) const;

  const std::string& command() const { return command_; }
  const Json& raw() const { return object_; }

 private:
  [[noreturn]] void fail(std::string_view key, const std::string& why) const;
  const Json* find(std::string_view key) const;

  std::string command_;
  Json object_;
};

// Converts a JSON value to T or returns the "expected …" description of the mismatch.
template <class T>
struct ArgConvert;

#define PELGO_ARG_CONVERT(T)                                       \
  template <>                                                      \
  struct ArgConvert<T> {                                           \
    static std::optional<T> from(const Json& v, std::string& why); \
  };
PELGO_ARG_CONVERT(std::string)
PELGO_ARG_CONVERT(bool)
PELGO_ARG_CONVERT(std::int64_t)
PELGO_ARG_CONVERT(std::uint64_t)
PELGO_ARG_CONVERT(std::uint32_t)
PELGO_ARG_CONVERT(std::uint8_t)
PELGO_ARG_CONVERT(double)
PELGO_ARG_CONVERT(std::vector<std::string>)
PELGO_ARG_CONVERT(std::vector<std::uint8_t>)
PELGO_ARG_CONVERT(Json)
#undef PELGO_ARG_CONVERT

template <class T>
T Args::get(std::string_view key) const {
  const Json* v = find(key);
  if (!v) fail(key, "command " + command_ + " missing required key " + std::string(key));
  std::string why;
  auto out = ArgConvert<T>::from(*v, why);
  if (!out) fail(key, why);
  return std::move(*out);
}

template <class T>
std::optional<T> Args::opt(std::string_view key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  std::string why;
  auto out = ArgConvert<T>::from(*v, why);
  if (!out) fail(key, why);
  return out;
}

// Bytes travel as JSON lists of numbers 0-255.
Json bytes_to_json(const std::vector<std::uint8_t>& bytes);

}  // namespace pelgo
