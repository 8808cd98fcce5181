/*
 * Looks up named arguments in the JSON object of a call, converts them to C++ types and words the
 * error when that fails. The get and opt templates in the header call find, then the ArgConvert
 * specialisation for the wanted type. A converter reports a mismatch by filling why and returning
 * nullopt, and fail turns that text into a CommandError naming the argument and the command.
 */
#include "core/args.hpp"

#include <limits>

namespace pelgo {
namespace {

// Describes a value the way the mismatch message shows it: "integer `5`", "a string", …
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + v.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    // dump adds the quotes and escapes itself, so no backticks are needed here.
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string mismatch(const Json& v, const char* expected) {
  return "invalid type: " + describe(v) + ", expected " + expected;
}

template <class I>
std::optional<I> integer(const Json& v, std::string& why, const char* expected) {
  // Must be tested first: is_number_integer is also true for unsigned values, and reading one
  // above the int64 maximum as signed would change it.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(u);
  } else if (v.is_number_integer()) {
    auto s = v.get<std::int64_t>();
    if (s >= static_cast<std::int64_t>(std::numeric_limits<I>::min()) &&
        (s < 0 || static_cast<std::uint64_t>(s) <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
      return static_cast<I>(s);
  } else if (v.is_number_float()) {
    // Floats are refused even when whole: 5.0 is a type mismatch, not 5.
    why = mismatch(v, expected);
    return std::nullopt;
  } else {
    why = mismatch(v, expected);
    return std::nullopt;
  }
  // Reached only by integers out of range: 300 read as u8 gives "invalid value: integer `300`,
  // expected u8".
  why = "invalid value: " + describe(v) + ", expected " + expected;
  return std::nullopt;
}

}  // namespace

Args::Args(std::string command, Json object) : command_(std::move(command)), object_(std::move(object)) {
  // A call without arguments arrives as null; as an empty object it gives the ordinary missing-key
  // error.
  if (object_.is_null()) object_ = Json::object();
}

// The pointer leads into object_, so it is valid only while this Args lives. A key present with a
// null value is found, which lets opt tell it apart from a mistyped one.
const Json* Args::find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &*it;
}

void Args::fail(std::string_view key, const std::string& why) const {
  throw CommandError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + why);
}

std::optional<std::string> ArgConvert<std::string>::from(const Json& v, std::string& why) {
  if (v.is_string()) return v.get<std::string>();
  why = mismatch(v, "a string");
  return std::nullopt;
}

std::optional<bool> ArgConvert<bool>::from(const Json& v, std::string& why) {
  if (v.is_boolean()) return v.get<bool>();
  why = mismatch(v, "a boolean");
  return std::nullopt;
}

std::optional<std::int64_t> ArgConvert<std::int64_t>::from(const Json& v, std::string& why) {
  return integer<std::int64_t>(v, why, "i64");
}
std::optional<std::uint64_t> ArgConvert<std::uint64_t>::from(const Json& v, std::string& why) {
  return integer<std::uint64_t>(v, why, "u64");
}
std::optional<std::uint32_t> ArgConvert<std::uint32_t>::from(const Json& v, std::string& why) {
  return integer<std::uint32_t>(v, why, "u32");
}
std::optional<std::uint8_t> ArgConvert<std::uint8_t>::from(const Json& v, std::string& why) {
  return integer<std::uint8_t>(v, why, "u8");
}

// Integers are accepted too; beyond 2^53 they may be rounded.
std::optional<double> ArgConvert<double>::from(const Json& v, std::string& why) {
  if (v.is_number()) return v.get<double>();
  why = mismatch(v, "f64");
  return std::nullopt;
}

std::optional<std::vector<std::string>> ArgConvert<std::vector<std::string>>::from(const Json& v,
                                                                                   std::string& why) {
  if (!v.is_array()) {
    why = mismatch(v, "a sequence");
    return std::nullopt;
  }
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    // One wrong element refuses the whole list, and the message describes that element, not the
    // list.
    if (!e.is_string()) {
      why = mismatch(e, "a string");
      return std::nullopt;
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> ArgConvert<std::vector<std::uint8_t>>::from(const Json& v,
                                                                                     std::string& why) {
  if (!v.is_array()) {
    why = mismatch(v, "a sequence");
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    auto b = integer<std::uint8_t>(e, why, "u8");
    // integer has already filled why with the reason for this element.
    if (!b) return std::nullopt;
    out.push_back(*b);
  }
  return out;
}

// Accepts every value, so get<Json> can return null, while opt<Json> has turned null into nullopt
// before coming here.
std::optional<Json> ArgConvert<Json>::from(const Json& v, std::string&) { return v; }

Json bytes_to_json(const std::vector<std::uint8_t>& bytes) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(bytes.size());
  for (auto b : bytes) out.push_back(b);
  return out;
}

}  // namespace pelgo
