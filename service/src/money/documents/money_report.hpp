#pragma once
// The money report's files for one range: a PDF with every chosen section, and one CSV per
// section (money in, money out, still owed, buckets) whose amount column sums to the
// section's total.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "money/money_figures.hpp"

namespace pelgo::service {

struct ReportFile {
  std::string file_name;
  std::string content_type;
  std::string content;
};

struct ReportRequest {
  std::string studio_name;
  std::string currency;
  money::DateRange range;
  money::ReportFilter filter;
  bool pdf = true, csv = true;
};

// `ledger` as loaded for the owner; payments and expenses carry names through `labels`
// (booking id → label, category id → name).
std::vector<ReportFile> money_report_files(const money::Ledger& ledger, const ReportRequest& request,
                                           const nlohmann::json& labels);

// One CSV field: quoted when it holds a comma, quote or line break; a leading = + - @ is
// prefixed with ' so spreadsheets never read it as a formula.
std::string csv_field(const std::string& text);

}  // namespace pelgo::service
