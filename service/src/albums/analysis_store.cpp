/*
 * Keeps one row per photo and moves it from queued to a result: queue() writes the row,
 * is_queued() looks whether it still waits, finish() stores the outcome and cancel() deletes it.
 * The status column is what ties these calls together, as finish() and cancel() touch a row only
 * while it reads 'queued'. Whichever of the two comes first wins, and the other changes nothing.
 */
#include "albums/analysis_store.hpp"

namespace pelgo::service::albums {

AnalysisStore::AnalysisStore(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  db_.migrate({"album_photo_analysis",
               {"CREATE TABLE album_photo_analysis (file_id TEXT PRIMARY KEY, booking_id TEXT NOT NULL,"
                " status TEXT NOT NULL, signals TEXT, updated_at INTEGER NOT NULL)",
                "CREATE INDEX album_photo_analysis_booking ON album_photo_analysis (booking_id)"}});
}

std::map<std::string, AnalysisRecord> AnalysisStore::of_booking(const std::string& booking_id) const {
  std::map<std::string, AnalysisRecord> out;
  for (const Row& r : db_.query(
           "SELECT file_id, status, signals FROM album_photo_analysis WHERE booking_id = ?", {booking_id})) {
    AnalysisRecord rec{r.text(1), std::nullopt};
    if (auto text = r.optional_text(2)) {
      // With exceptions off, damaged text parses to a discarded value, which is no object, so the
      // record keeps its status and has no signals.
      auto j = nlohmann::json::parse(*text, nullptr, false);
      if (j.is_object()) rec.signals = signals_from_json(j);
    }
    out.emplace(r.text(0), std::move(rec));
  }
  return out;
}

std::vector<std::string> AnalysisStore::queue(const std::string& booking_id,
                                              const std::vector<std::string>& file_ids, bool again) {
  std::vector<std::string> queued;
  db_.transaction([&] {
    for (const auto& id : file_ids) {
      auto row = db_.query_one("SELECT status FROM album_photo_analysis WHERE file_id = ?", {id});
      if (row) {
        const std::string status = row->text(0);
        // Without `again` a 'ready' or 'skipped' photo is passed over and a 'failed' one retried.
        // An id listed twice is answered once, because its second turn finds the row queued.
        if (status == "queued" || (!again && status != "failed")) continue;
      }
      // Clearing the signals keeps a photo that is analysed anew from showing its earlier
      // measurements.
      db_.exec(
          "INSERT INTO album_photo_analysis (file_id, booking_id, status, signals, updated_at) VALUES (?, ?, 'queued', NULL, ?)"
          " ON CONFLICT (file_id) DO UPDATE SET status = 'queued', signals = NULL, updated_at = excluded.updated_at",
          {id, booking_id, clock_.now_ms()});
      queued.push_back(id);
    }
  });
  return queued;
}

bool AnalysisStore::is_queued(const std::string& file_id) const {
  return db_
      .query_one("SELECT 1 FROM album_photo_analysis WHERE file_id = ? AND status = 'queued'", {file_id})
      .has_value();
}

void AnalysisStore::finish(const std::string& file_id, const std::string& status,
                           const std::optional<PhotoSignals>& signals) {
  Value text = nullptr;
  if (signals) text = to_json(*signals).dump();
  // A cancelled photo has no row left, so a late result matches nothing and doesn't bring it back.
  db_.exec(
      "UPDATE album_photo_analysis SET status = ?, signals = ?, updated_at = ? WHERE file_id = ? AND status = 'queued'",
      {status, text, clock_.now_ms(), file_id});
}

// Sums the rows really deleted, so finished photos and ids of another booking add nothing.
int AnalysisStore::cancel(const std::string& booking_id, const std::vector<std::string>& file_ids) {
  int n = 0;
  db_.transaction([&] {
    for (const auto& id : file_ids)
      n +=
          db_.exec(
                 "DELETE FROM album_photo_analysis WHERE file_id = ? AND booking_id = ? AND status = 'queued'",
                 {id, booking_id})
              .changes;
  });
  return n;
}

}  // namespace pelgo::service::albums
