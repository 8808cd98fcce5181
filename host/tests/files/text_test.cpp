/*
 * Checks how the last part of a path is picked, with an absent result where the path has no name
 * of its own.
 */
#include <gtest/gtest.h>

#include "files/file_entry.hpp"

namespace pelgo::files {
namespace {

TEST(FileNameLastComponent, IgnoresTrailingSeparatorsAndHasNoneForRootsAndParents) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/photos/a.jpg", "a.jpg"}, {"a.jpg", "a.jpg"},           {"/photos/day/", "day"},
      {"/photos/day/.", "day"},   {"/", std::nullopt},          {".", std::nullopt},
      {"..", std::nullopt},       {"/photos/..", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    auto got = last_component(path);
    // The result is turned into an optional string, so absent and empty stay different.
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, name);
  }
}

}  // namespace
}  // namespace pelgo::files
