// The client pages' scripts and style sheets as the service carries them: each area's assets
// folder built in whole and current, and every file safe to inline into its page's element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "http/html_assets.hpp"

namespace pelgo::embedded {
const pelgo::service::EmbeddedFiles& gallery_site_table();
const pelgo::service::EmbeddedFiles& money_site_table();
const pelgo::service::EmbeddedFiles& people_site_table();
const pelgo::service::EmbeddedFiles& album_share_table();
}  // namespace pelgo::embedded

namespace pelgo::service::testing {
namespace {

namespace fs = std::filesystem;

struct Folder {
  const char* path;  // under service/src
  const EmbeddedFiles& (*table)();
};

const Folder kFolders[] = {
    {"galleries/site/assets", embedded::gallery_site_table},
    {"money/site/assets", embedded::money_site_table},
    {"people/site/assets", embedded::people_site_table},
    {"albums/assets", embedded::album_share_table},
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// An edited or added file that the build did not pick up would be served stale or not at all.
TEST(PageAssetsTest, EachFolderIsBuiltInWholeAndAsItStandsInTheSources) {
  for (const Folder& folder : kFolders) {
    const fs::path root = fs::path(PELGO_SERVICE_SOURCES) / folder.path;
    std::set<std::string> on_disk;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string key = "/" + fs::relative(entry.path(), root).generic_string();
      on_disk.insert(key);
      auto built = folder.table().find(key);
      ASSERT_NE(built, folder.table().end()) << folder.path << key;
      EXPECT_EQ(built->second, read_file(entry.path())) << folder.path << key;
    }
    EXPECT_FALSE(on_disk.empty()) << folder.path;
    for (const auto& [key, text] : folder.table()) EXPECT_TRUE(on_disk.contains(key)) << folder.path << key;
  }
}

// The pages inline each file into a <script> or <style> element, whose text ends at the first
// "</script" or "</style" whatever follows; "<!--" changes how a script's end is found.
TEST(PageAssetsTest, NoFileCanEndOrEscapeTheElementItIsInlinedInto) {
  for (const Folder& folder : kFolders) {
    for (const auto& [key, text] : folder.table()) {
      EXPECT_FALSE(text.empty()) << folder.path << key;
      const std::string t = lower(text);
      for (const char* breaker : {"</script", "</style", "<!--"})
        EXPECT_EQ(t.find(breaker), std::string::npos) << folder.path << key << " holds " << breaker;
    }
  }
}

}  // namespace
}  // namespace pelgo::service::testing
