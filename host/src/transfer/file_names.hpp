#pragma once
// Safe, unique file names for the items of a download job.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace pelgo::transfer {

// Characters that are unsafe in file names and control characters become "-", white space is
// trimmed, leading dots removed; nothing left gives "file". The result can never leave its folder.
std::string sanitize_file_name(std::string_view name);

// Final paths of one job: a name already reserved by the job or present on disk gets
// " (1)", " (2)", … before its extension.
class NameReservations {
 public:
  explicit NameReservations(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path reserve(std::string_view file_name);

 private:
  std::filesystem::path folder_;
  std::set<std::filesystem::path> reserved_;
};

// Where an item is written before it is complete: the final path with ".part" appended.
std::filesystem::path part_file_path(const std::filesystem::path& final_path);

}  // namespace pelgo::transfer
