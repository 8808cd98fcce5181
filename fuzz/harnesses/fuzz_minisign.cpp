// The update signature check: public key text, signature text and the signed package, as
// three NUL-separated fields. Anything it refuses must be a VerifyError.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "input_fields.hpp"
#include "shell/minisign.hpp"

namespace {

// One package file per fuzzing process, removed when it exits.
struct PackageFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("pelgo-fuzz-minisign-" + std::to_string(::getpid()));
  ~PackageFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::filesystem::path& package_file() {
  static const PackageFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [key, signature, package] = pelgo::fuzz::input_fields<3>(data, size, '\0');
  std::ofstream(package_file(), std::ios::binary | std::ios::trunc) << package;
  try {
    pelgo::shell::minisign::verify_file(package_file(), signature, key);
  } catch (const pelgo::shell::minisign::VerifyError&) {
  }
  return 0;
}
