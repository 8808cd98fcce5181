#pragma once
// Failures of the upload endpoints in storage terms: S3-style XML on the storage addresses
// themselves, the usual JSON error body on the JSON routes that manage uploads.
#include <httplib.h>

#include <stdexcept>
#include <string>

#include "http/http_error.hpp"

namespace pelgo::service {

class Call;
struct Context;

struct StorageError : std::runtime_error {
  StorageError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status(status), code(std::move(code)) {}
  int status;
  std::string code;
};

void reply_storage_error(httplib::Response& res, const StorageError& error, const std::string& details = {});

// Checks the presigned query of a storage-style address for (method, key); answers 403 and
// returns false when it does not allow the request.
bool authorise_presigned(Call& call, Context& ctx, const std::string& method, const std::string& key);

// Runs `f`, turning a StorageError into the JSON error of the same status and code.
template <class F>
auto storage_errors_as_json(F&& f) {
  try {
    return f();
  } catch (const StorageError& e) {
    throw HttpError(e.status, e.what(), e.code);
  }
}

}  // namespace pelgo::service
