/*
 * Binds each media test to a scratch directory and a registry that holds the export commands.
 * Construction points TMPDIR at the scratch directory, and destruction puts the earlier value back
 * or unsets the variable. Tests send commands through call, or through ok and fails, which also
 * check the outcome and return its value or error text.
 */
#pragma once
// Runs media commands through the real registry with the export temp folder inside a fresh
// test folder.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "export/commands.hpp"
#include "base/testing/temp_dir.hpp"

namespace pelgo::media::testing {

class MediaCommands : public ::testing::Test {
 protected:
  MediaCommands() {
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    register_commands(registry);
  }
  ~MediaCommands() override {
    // This body runs before the members are destroyed, so TMPDIR stops naming the scratch
    // directory before dir goes away.
    if (original_tmpdir_)
      ::setenv("TMPDIR", original_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  Outcome call(const std::string& name, const Json& args) const { return registry.call(name, args, {}); }

  Json ok(const std::string& name, const Json& args) const {
    Outcome out = call(name, args);
    // A non-fatal check: an unexpected failure is recorded with its error text, and the test goes
    // on with whatever value the outcome holds.
    EXPECT_TRUE(out.ok) << name << ": " << out.error();
    return out.value;
  }

  std::string fails(const std::string& name, const Json& args) const {
    Outcome out = call(name, args);
    EXPECT_FALSE(out.ok) << name << " unexpectedly succeeded";
    return out.error();
  }

  static Json export_args(const std::string& path, std::uint32_t max_width = 2400, int quality = 97,
                          bool watermark = false, bool show_logo = false) {
    return Json{{"filePath", path},
                {"maxWidth", max_width},
                {"quality", quality},
                {"watermark", watermark},
                {"showLogo", show_logo}};
  }

  std::string file(const std::string& name) const { return (dir / name).string(); }

  // Declared first: read before `dir` is made under it.
  std::optional<std::string> original_tmpdir_ = [] {
    const char* v = std::getenv("TMPDIR");
    return v ? std::optional<std::string>(v) : std::nullopt;
  }();
  // Must be built before the constructor body, which reads its path.
  pelgo::testing::TempDir dir;
  Registry registry;
};

}  // namespace pelgo::media::testing
