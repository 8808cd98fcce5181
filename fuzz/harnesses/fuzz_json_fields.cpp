// Typed reads of request body fields: a JSON object read through every helper. A missing or
// mistyped field must be an HttpError 400; a value read must have the type asked for.
#include "http/json_fields.hpp"
#include "http/http_error.hpp"
#include "input_fields.hpp"

using namespace pelgo::service;

namespace {

template <class Read>
void read(Read&& read_field) {
  try {
    read_field();
  } catch (const HttpError& e) {
    pelgo::fuzz::require(e.status == 400);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json body = nlohmann::json::parse(data, data + size, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return 0;
  for (const char* key : {"a", "b", "expiresIn", ""}) {
    read([&] { fields::required_string(body, key); });
    read([&] { fields::optional_string(body, key); });
    read([&] { fields::optional_bool(body, key); });
    read([&] { fields::optional_integer(body, key); });
    read([&] {
      if (auto object = fields::optional_object(body, key)) pelgo::fuzz::require(object->is_object());
    });
  }
  return 0;
}
