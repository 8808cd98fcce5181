#pragma once
// Each photo's analysis, by gallery file id: "queued", "ready", "skipped" (not a still
// photo) or "failed", with the measured signals once ready. A photo never asked about has no
// row. Analysis belongs to the photo, so every album of the booking shares it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "albums/photo_signals.hpp"
#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service::albums {

struct AnalysisRecord {
  std::string status;
  std::optional<PhotoSignals> signals;
};

class AnalysisStore {
 public:
  AnalysisStore(Database& db, const Clock& clock);

  std::map<std::string, AnalysisRecord> of_booking(const std::string& booking_id) const;
  // Marks the photos queued: every one when `again`, else those never analysed or failed.
  // Answers the ids that were marked.
  std::vector<std::string> queue(const std::string& booking_id, const std::vector<std::string>& file_ids,
                                 bool again);
  // Whether the photo is still queued (not cancelled meanwhile).
  bool is_queued(const std::string& file_id) const;
  // Records a result unless the photo was cancelled meanwhile.
  void finish(const std::string& file_id, const std::string& status,
              const std::optional<PhotoSignals>& signals);
  // Forgets queued photos among `file_ids` of the booking; answers how many.
  int cancel(const std::string& booking_id, const std::vector<std::string>& file_ids);

 private:
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::albums
