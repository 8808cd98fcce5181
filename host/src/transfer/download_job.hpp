#pragma once
// Download jobs: a list of remote files saved into a folder, four at a time, under unique safe
// names, with a "download-progress" event after every finished file and cancellation by job id.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "transfer/http_client.hpp"

namespace pelgo::transfer {

struct DownloadItem {
  std::string url;
  std::string file_name;
};

struct DownloadSummary {
  std::uint64_t saved = 0;
  std::vector<std::string> failed;  // file names, in finishing order
  bool cancelled = false;
};

// The process-wide download client: 20 s to connect, 60 s of silence at most, no overall limit.
const ClientSettings& download_client();

inline constexpr std::size_t kDownloadsInFlight = 4;

// Only an uncreatable folder throws (CommandError "Couldn't open that folder: {}"); every item
// failure is counted in the summary.
DownloadSummary download_files(const ClientSettings& client, const std::string& job_id,
                               const std::filesystem::path& folder, const std::vector<DownloadItem>& items);

}  // namespace pelgo::transfer
