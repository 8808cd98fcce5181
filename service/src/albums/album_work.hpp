#pragma once
// The album module's shared state: its stores, the template catalogue, the layout jobs and
// the background threads that analyse photos and lay albums out, so no request waits on them.
#include <memory>
#include <string>
#include <vector>

#include "albums/album_attachments.hpp"
#include "albums/album_store.hpp"
#include "albums/analysis_store.hpp"
#include "albums/generation_jobs.hpp"
#include "albums/proofing_store.hpp"
#include "albums/style_store.hpp"
#include "albums/templates.hpp"
#include "albums/work_pool.hpp"
#include "bookings/booking_access.hpp"
#include "galleries/galleries_store.hpp"

namespace pelgo::service {
struct Context;
}

namespace pelgo::service::albums {

struct GenerationRequest {
  std::vector<std::string> photo_ids;
  int max_pages = 20;
  nlohmann::json album_size;
  nlohmann::json options;
};

class AlbumWork {
 public:
  explicit AlbumWork(Context& ctx);

  Context& ctx;
  AlbumStore albums;
  ProofingStore proofing;
  AlbumAttachments attachments;
  StyleStore style;
  AnalysisStore analysis;
  const TemplateCatalogue catalogue;
  GenerationJobs jobs;

  // Queues the files for analysis (all again with `again`); answers how many were queued.
  int analyse(const std::string& booking_id, const std::vector<GalleryFileRecord>& files, bool again);
  // Starts a layout job; answers its id.
  std::string generate(const BookingAccess& access, const AlbumRow& album, GenerationRequest request);
  // Holds queued analysis and layout work back (test control only).
  void set_paused(bool paused);

 private:
  void analyse_one(const GalleryFileRecord& file);
  void run_generation(const std::string& job_id, const BookingAccess& access, const AlbumRow& album,
                      const GenerationRequest& request);
  void run_quality_pass(const std::string& album_id, const std::string& generated_at);

  // Last, so their threads stop before the stores they use go away.
  WorkPool analysis_pool_{2};
  WorkPool layout_pool_{1};
};

}  // namespace pelgo::service::albums
