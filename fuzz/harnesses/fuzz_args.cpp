// Command arguments as the interface sends them: a JSON object read through every typed
// accessor. A wrong type or range must be a CommandError naming the argument.
#include "core/args.hpp"
#include "input_fields.hpp"

using namespace pelgo;

namespace {

template <class T>
void read_all_ways(const Args& args, std::string_view key) {
  try {
    args.get<T>(key);
  } catch (const CommandError&) {
  }
  try {
    args.opt<T>(key);
  } catch (const CommandError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json object = Json::parse(data, data + size, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return 0;
  const Args args("fuzz", std::move(object));
  for (std::string_view key : {"a", "b", "path", ""}) {
    read_all_ways<std::string>(args, key);
    read_all_ways<bool>(args, key);
    read_all_ways<std::int64_t>(args, key);
    read_all_ways<std::uint64_t>(args, key);
    read_all_ways<std::uint32_t>(args, key);
    read_all_ways<std::uint8_t>(args, key);
    read_all_ways<double>(args, key);
    read_all_ways<std::vector<std::string>>(args, key);
    read_all_ways<Json>(args, key);
    try {
      // Bytes must survive the trip back to JSON unchanged.
      const auto bytes = args.get<std::vector<std::uint8_t>>(key);
      pelgo::fuzz::require(bytes_to_json(bytes) == args.raw()[std::string(key)]);
    } catch (const CommandError&) {
    }
  }
  return 0;
}
