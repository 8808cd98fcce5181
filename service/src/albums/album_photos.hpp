#pragma once
// An album's photos: the still photos and videos of its collections (all the booking's
// collections the user sees when it names none) of one file type, each with its analysis
// and, once analysed, the album's judgement of it among the others.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "albums/album_store.hpp"
#include "albums/analysis_store.hpp"
#include "albums/auto_select.hpp"
#include "albums/photo_judgement.hpp"
#include "bookings/booking_access.hpp"
#include "galleries/galleries_store.hpp"

namespace pelgo::service::albums {

struct AlbumPhoto {
  GalleryFileRecord file;
  std::string event_name;
  std::int64_t event_sort_order = 0;
  std::string file_type;         // "selection" or "edited"
  bool client_selected = false;  // in a client's submitted picks
  std::string analysis_status;   // "", "queued", "ready", "skipped", "failed"
  int judged = -1;               // index into AlbumPhotoSet::judged when analysed
};

struct AlbumPhotoSet {
  std::vector<AlbumPhoto> photos;
  std::vector<JudgedPhoto> judged;
  AnalysisCounts counts;

  const AlbumPhoto* find(const std::string& id) const;
  const JudgedPhoto* judgement(const AlbumPhoto& p) const {
    return p.judged < 0 ? nullptr : &judged[static_cast<std::size_t>(p.judged)];
  }
};

// "selection" (the proofs the client picks from) or "edited" (finals); 400 otherwise.
FileKind file_kind_of(const std::string& file_type);

// The photos of the given kinds; `only` (when given) keeps those ids alone, judged among themselves.
AlbumPhotoSet album_photo_set(GalleryStore& galleries, const AnalysisStore& analysis,
                              const BookingAccess& access, const AlbumRow& album,
                              const std::vector<FileKind>& kinds,
                              const std::vector<std::string>* only = nullptr);
// Every photo of the album's collections, of both kinds (for the analysis rows).
std::vector<GalleryFileRecord> album_files(GalleryStore& galleries, const BookingAccess& access,
                                           const AlbumRow& album);

nlohmann::json picker_photo_json(const AlbumPhotoSet& set, const AlbumPhoto& p);
nlohmann::json generated_photo_json(const AlbumPhotoSet& set, const AlbumPhoto& p);

}  // namespace pelgo::service::albums
