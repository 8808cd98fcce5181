/*
 * Runs the slow photobook work on two background pools: one measures photos, the other lays out
 * albums. Analysis marks files as queued, then decodes and measures them one by one and records an
 * outcome for each. Generation creates a job, gathers the photos with what analysis found, lays
 * out the album, saves it as the draft and only then completes the job. A quality pass follows as
 * a task of its own and touches the draft only if it still holds that generation. Tasks capture
 * this object by pointer, so it must outlive them.
 */
#include "albums/album_work.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "albums/album_itinerary.hpp"
#include "albums/album_layout.hpp"
#include "albums/itinerary.hpp"
#include "albums/album_photos.hpp"
#include "albums/photo_decode.hpp"
#include "albums/quality_pass.hpp"
#include "albums/template_data.hpp"
#include "albums/vision.hpp"
#include "core/context.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

// Stored photos larger than this are not decoded for analysis.
constexpr std::uint64_t kMaxAnalysisInput = 100ull << 20;

// Failures are thrown, and analyse_one turns them into a "failed" result. The size is checked
// before reading, so a file above 100 MiB is not loaded into memory.
std::vector<std::uint8_t> read_object(const ObjectStore& objects, const std::string& key) {
  auto info = objects.stat(key);
  if (!info) throw std::runtime_error("the stored file is missing");
  if (info->size > kMaxAnalysisInput) throw std::runtime_error("the stored file is too large to analyse");
  std::ifstream in(info->file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has the fail bit set without end-of-file, and is caught here
  // instead of passing as empty.
  if (!in.good() && !in.eof()) throw std::runtime_error("the stored file cannot be read");
  return bytes;
}

}  // namespace

// The stores share the context's database and clock. The template catalogue is parsed once here
// and then used by both layout and the quality pass.
AlbumWork::AlbumWork(Context& ctx)
    : ctx(ctx),
      albums(ctx.db, ctx.clock),
      proofing(ctx.db, ctx.clock),
      attachments(ctx.db, ctx.clock),
      style(ctx.db, ctx.clock),
      analysis(ctx.db, ctx.clock),
      catalogue(TemplateCatalogue::parse(album_templates_json())) {}

int AlbumWork::analyse(const std::string& booking_id, const std::vector<GalleryFileRecord>& files,
                       bool again) {
  std::vector<std::string> ids;
  ids.reserve(files.size());
  for (const auto& f : files) ids.push_back(f.id);
  // The store decides which files need work; only those are posted, and their number is returned.
  // Marking comes before posting because analyse_one skips a file that is not queued.
  const auto queued = analysis.queue(booking_id, ids, again);
  const std::set<std::string> marked(queued.begin(), queued.end());
  for (const auto& f : files)
    if (marked.count(f.id)) analysis_pool_.post([this, f] { analyse_one(f); });
  return static_cast<int>(queued.size());
}

void AlbumWork::analyse_one(const GalleryFileRecord& file) {
  if (!analysis.is_queued(file.id)) return;  // cancelled meanwhile
  // Videos and other files still get a final state, so they do not stay queued.
  if (file.media_type != "image") return analysis.finish(file.id, "skipped", std::nullopt);
  try {
    // A RAW file is read through the JPEG preview that rides with it.
    const auto bytes = read_object(ctx.objects, file.proof_storage_key.value_or(file.storage_key));
    AnalysisPicture picture = decode_for_analysis(bytes);
    // measure_pixels sees only the pixels, so size and capture time are added afterwards. The time
    // found in the picture wins over the one in the file record.
    PhotoSignals s = measure_pixels(picture.rgb);
    s.width = picture.width;
    s.height = picture.height;
    s.captured_at = picture.captured_at ? picture.captured_at : file.captured_at;
    analysis.finish(file.id, "ready", s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[albums] analysis of file %s failed: %s\n", file.id.c_str(), e.what());
    analysis.finish(file.id, "failed", std::nullopt);
  }
}

std::string AlbumWork::generate(const BookingAccess& access, const AlbumRow& album,
                                GenerationRequest request) {
  // The job exists before the task is posted, so the returned id can be looked up at once. The
  // task works on copies, and errors reach the caller through the job with a general text, while
  // the detail goes to stderr.
  const std::string job_id = jobs.create(album.booking_id, album.id);
  layout_pool_.post([this, job_id, access, album, request = std::move(request)] {
    try {
      run_generation(job_id, access, album, request);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[albums] layout job %s failed: %s\n", job_id.c_str(), e.what());
      jobs.fail(job_id, "Album generation failed");
    }
  });
  return job_id;
}

void AlbumWork::set_paused(bool paused) {
  analysis_pool_.set_paused(paused);
  layout_pool_.set_paused(paused);
}

void AlbumWork::run_generation(const std::string& job_id, const BookingAccess& access, const AlbumRow& album,
                               const GenerationRequest& request) {
  // A job that can no longer be started ends here, before any photo is read or the draft is
  // touched.
  if (!jobs.start(job_id)) return;
  const AlbumPhotoSet set = album_photo_set(ctx.galleries, analysis, access, album,
                                            {FileKind::Edited, FileKind::Proof}, &request.photo_ids);
  LayoutRequest layout;
  layout.max_pages = request.max_pages;
  layout.album_size = request.album_size;
  layout.options = request.options;
  layout.generated_at = iso8601_utc(ctx.clock.now_ms());
  if (auto booking = ctx.galleries.booking(album.booking_id))
    layout.title = !booking->title.empty() ? booking->title : booking->client_name.value_or("");
  Json photos = Json::array();
  Json skipped = Json::array();
  for (const auto& p : set.photos) {
    // Every file goes into the draft's photo list, but only images go on to layout; the rest are
    // added to the unused ids at the end.
    photos.push_back(generated_photo_json(set, p));
    if (p.file.media_type != "image") {
      skipped.push_back(p.file.id);
      continue;
    }
    LayoutPhoto lp;
    lp.id = p.file.id;
    // With a judgement, its measured size sets the shape: 3000 by 2000 gives 1.5. A height of 0
    // leaves the default ratio and avoids a division by zero.
    if (const JudgedPhoto* j = set.judgement(p)) {
      if (j->signals.height > 0) lp.aspect_ratio = double(j->signals.width) / j->signals.height;
      lp.hero = j->hero;
      lp.story_rank = j->verdict.story_rank;
      lp.sequence = j->sequence;
      lp.moment_key = j->moment_key;
    } else {
      if (p.file.width && p.file.height && *p.file.height > 0)
        lp.aspect_ratio = double(*p.file.width) / double(*p.file.height);
      // Photos without a judgement are numbered from the size of the set upwards, in list order:
      // in a set of 10 with three photos already added, the next gets 13.
      lp.sequence = static_cast<int>(set.photos.size()) + static_cast<int>(layout.photos.size());
    }
    layout.photos.push_back(lp);
  }
  if (request.options.value("story_recipe", "") == "itinerary") {
    layout.opening_groups = entrance_groups(album_itinerary(*this, access, album, request.photo_ids, false));
    const Json spreads = request.options.value("opening_spreads", Json(kDefaultOpeningSpreads));
    // Opening spreads are held between 0 and half the page budget: with 20 pages, a request for 15
    // becomes 10. A value that is not an integer falls back to the default.
    layout.opening_spreads = spreads.is_number_integer()
                                 ? std::clamp(spreads.get<int>(), 0, request.max_pages / 2)
                                 : kDefaultOpeningSpreads;
  }
  Json album_json = lay_out_album(layout, catalogue);
  for (const auto& id : skipped) album_json["unused_photo_ids"].push_back(id);
  // Saved before the job is completed, so whoever sees the job done finds the draft in place.
  albums.save_draft(album.id, {{"album", album_json}, {"photos", photos}});
  if (!jobs.complete(job_id, album_json, photos)) return;
  layout_pool_.post(
      [this, album_id = album.id, at = layout.generated_at] { run_quality_pass(album_id, at); });
}

void AlbumWork::run_quality_pass(const std::string& album_id, const std::string& generated_at) {
  // The check and the change run inside update_draft's transaction on the draft as it is stored
  // now, so edits saved since the layout are kept. Returning false leaves the stored draft
  // untouched.
  albums.update_draft(album_id, [&](Json& draft) {
    Json& album = draft["album"];
    // A newer generation is not this pass's to judge.
    if (!album.is_object() || album.value("generated_at", "") != generated_at ||
        album.value("quality_status", "") != "pending")
      return false;
    settle_quality(album, catalogue);
    return true;
  });
}

}  // namespace pelgo::service::albums
