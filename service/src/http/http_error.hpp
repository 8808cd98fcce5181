#pragma once
// An HTTP failure raised by a handler; the router turns it into the JSON error body
// {"error": message, "code": …, plus any extra fields}.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace pelgo::service {

struct HttpError : std::runtime_error {
  HttpError(int status, const std::string& message, std::string code = {}, nlohmann::json extra = nullptr)
      : std::runtime_error(message), status(status), code(std::move(code)), extra(std::move(extra)) {}
  int status;
  std::string code;
  nlohmann::json extra;  // more fields of the body, e.g. `rejected_files`
};

}  // namespace pelgo::service
