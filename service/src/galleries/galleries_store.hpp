#pragma once
// The galleries of bookings and everything that hangs from them: design, files (proofs,
// finals, extra deliverables), the client's picks, likes, comments, submissions and
// downloads, and the booking's gallery settings (publish state, download PIN).
//
// The studio's REST rows and the client gallery site both go through this store. Every
// lookup that starts from a client link is scoped to the booking the link names, so a
// gallery or file id of another booking finds nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service {

enum class FileKind { Proof, Edited, Extra };
const char* file_kind_name(FileKind kind);  // "proof", "edited", "extra"

struct GalleryFileRecord {
  std::string id;
  std::string gallery_id;
  FileKind kind = FileKind::Proof;
  std::string file_name;
  std::string storage_key;
  std::int64_t size = 0;
  std::string media_type = "image";  // "image" or "video"
  std::optional<std::int64_t> width, height;
  std::optional<std::string> proof_storage_key;   // JPEG preview of a RAW file
  std::optional<std::string> export_storage_key;  // web export of a final
  std::optional<std::string> poster_storage_key;  // video poster
  std::int64_t renditions_version = 0;            // 1: "<key>.r-thumb.jpg" and ".r-display.jpg" exist
  std::optional<std::string> stream_uid;          // video delivery id
  std::optional<std::string> stream_status;
  std::optional<double> duration_seconds;
  std::optional<double> cover_start_seconds;
  std::optional<std::string> captured_at;
  std::int64_t position = 0;
};

struct GalleryCoverRecord {
  std::optional<std::string> storage_key;
  std::optional<std::string> stream_uid;
  double focal_x = 0.5, focal_y = 0.5;
  double start_seconds = 0;
};

struct GalleryDesignRecord {
  std::optional<std::string> color_theme;  // as stored; readers show an unknown theme as the first
  std::optional<std::string> custom_background, custom_text, custom_accent;
  std::optional<std::string> font, cover_template, cover_date, spacing, roundness, thumbnail_size;
  std::optional<std::string> music_source, music_track_id;
  std::optional<double> music_start_seconds, music_end_seconds;
  GalleryCoverRecord cover;
};

struct GalleryRecord {
  std::string id;
  std::string booking_id;
  std::string title;
  std::optional<std::string> event_date, event_time;
  std::int64_t sort_order = 0;
  std::string status = "new";        // "new", "pending", "ready", "edited", "delivered"
  std::int64_t selection_limit = 0;  // 0: no limit (per client e-mail)
  bool selection_locked = false;
  bool intended_for_album = false;
  bool deliverables_payment_override = false;
  std::optional<std::int64_t> selection_submitted_at, delivered_at;  // ms since the epoch
  std::int64_t created_at = 0, updated_at = 0;
  GalleryDesignRecord design;
};

// What a client link leads to: the booking with its studio and gallery settings.
struct BookingRef {
  std::string id;
  std::string owner_id;
  std::string booking_code;
  std::string title;
  std::optional<std::string> event_date;
  std::string status;
  std::optional<std::string> client_name, client_email;
  bool is_standalone = false;
  bool published = false;
  bool require_download_pin = false;
  double total_amount = 0, amount_paid = 0;
};

struct GalleryComment {
  std::string id;
  std::string file_id;
  std::string email;
  std::string text;
  std::int64_t created_at = 0;
};

struct DownloadRecord {
  std::string email;
  std::string kind;  // "all", "files" or "file"
  std::vector<std::string> file_ids;
  std::int64_t created_at = 0;
};

// One client's submitted picks, as they were when submitted.
struct SelectionSubmission {
  std::string email;
  std::vector<std::string> file_ids;
  std::int64_t submitted_at = 0;
};

enum class PickOutcome { Done, UnknownFile, Locked, LimitReached };

struct PickResult {
  PickOutcome outcome = PickOutcome::Done;
  std::int64_t picked_by_email = 0;  // this client's picks in the gallery afterwards
  std::int64_t limit = 0;
};

enum class SubmitOutcome { Done, Locked, NothingPicked };

struct SubmitResult {
  SubmitOutcome outcome = SubmitOutcome::Done;
  std::int64_t count = 0;  // picks submitted
};

class GalleryStore {
 public:
  // `pin_key` seals download PINs at rest; it never leaves the process.
  GalleryStore(Database& db, const Clock& clock, std::string pin_key);

  // Client links --------------------------------------------------------------------
  std::optional<BookingRef> booking_by_code(const std::string& code) const;
  std::optional<BookingRef> booking(const std::string& booking_id) const;
  // The booking's galleries in their order, without files.
  std::vector<GalleryRecord> galleries_of_booking(const std::string& booking_id) const;
  // A gallery only when it belongs to `booking_id`.
  std::optional<GalleryRecord> gallery_in_booking(const std::string& booking_id,
                                                  const std::string& gallery_id) const;
  std::optional<GalleryRecord> gallery(const std::string& gallery_id) const;
  // One kind of file of a gallery, in the gallery's order.
  std::vector<GalleryFileRecord> files(const std::string& gallery_id, FileKind kind) const;
  // A file only when it belongs to `gallery_id`.
  std::optional<GalleryFileRecord> file_in_gallery(const std::string& gallery_id,
                                                   const std::string& file_id) const;
  // The file record stored under `storage_key` (any of its keys), for the image host.
  std::optional<GalleryFileRecord> file_by_storage_key(const std::string& storage_key) const;

  // Client actions (emails are lower-cased and trimmed by the caller) -------------------
  // Picking and unpicking honour the lock; picking honours the limit. Unpicking what was
  // not picked (or picking twice) is Done without change.
  PickResult set_pick(const std::string& gallery_id, const std::string& file_id, const std::string& email,
                      bool picked);
  std::vector<std::string> picked_file_ids(const std::string& gallery_id, const std::string& email) const;
  // false when the file is not in the gallery.
  bool set_like(const std::string& gallery_id, const std::string& file_id, const std::string& email,
                bool liked);
  std::vector<std::string> liked_file_ids(const std::string& gallery_id, const std::string& email) const;
  // Nothing when the file is not in the gallery. Text is 1 to 2000 characters (checked by the caller).
  std::optional<GalleryComment> add_comment(const std::string& gallery_id, const std::string& file_id,
                                            const std::string& email, const std::string& text);
  std::vector<GalleryComment> comments(const std::string& gallery_id) const;
  // Records the client's current picks as their submission; the gallery moves to "ready".
  SubmitResult submit_selection(const std::string& gallery_id, const std::string& email);
  // Newest first.
  std::vector<SelectionSubmission> submissions(const std::string& gallery_id) const;
  void record_download(const std::string& gallery_id, const DownloadRecord& download);
  std::vector<DownloadRecord> downloads(const std::string& gallery_id) const;
  // Whether `pin` is the booking's download PIN (constant-time compare). No attempt limit
  // here: the caller limits attempts per booking and client address.
  bool check_pin(const std::string& booking_id, const std::string& pin) const;

  // Studio side ---------------------------------------------------------------------------
  std::string create_gallery(const std::string& booking_id, const std::string& title,
                             const std::optional<std::string>& event_date,
                             const std::optional<std::string>& event_time);
  // Adds or replaces (same gallery, kind and file name) a file record; answers its id.
  std::string put_file(const GalleryFileRecord& file);
  bool remove_file(const std::string& gallery_id, const std::string& file_id);
  void touch(const std::string& gallery_id);
  // Design columns to their values (columns from the design's fixed list, never from a body).
  void set_design(const std::string& gallery_id, const std::vector<std::pair<std::string, Value>>& columns);
  void set_music(const std::string& gallery_id, const std::string& source, const std::string& track_id,
                 const std::optional<double>& start_seconds, const std::optional<double>& end_seconds);
  void set_cover(const std::string& gallery_id, const GalleryCoverRecord& cover);
  void set_title(const std::string& gallery_id, const std::string& title);
  void set_selection_limit(const std::string& gallery_id, std::int64_t limit);
  void set_selection_locked(const std::string& gallery_id, bool locked);
  void set_intended_for_album(const std::string& gallery_id, bool intended);
  void set_payment_override(const std::string& gallery_id, bool on);
  // Each file to its index in `file_ids` as its position.
  void set_file_order(const std::vector<std::string>& file_ids);
  // To the end of `booking_id`'s galleries.
  void move_gallery(const std::string& gallery_id, const std::string& booking_id);
  void remove_gallery(const std::string& gallery_id);
  // Sets the status column (and `delivered_at` when it becomes "delivered").
  void set_status(const std::string& gallery_id, const std::string& status);
  // The booking's PIN in the clear, when one is set (the studio's own settings only).
  std::optional<std::string> download_pin(const std::string& booking_id) const;
  // Turning the PIN on makes a new random 4-digit PIN; turning it off forgets it.
  void set_require_download_pin(const std::string& booking_id, bool required);
  // Publishing marks galleries with finals "delivered" and galleries with only proofs "pending".
  void set_published(const std::string& booking_id, bool published);
  // The studio's defaults for new galleries; each part only when given.
  void set_gallery_defaults(const std::string& owner_id,
                            const std::optional<std::optional<std::string>>& disclaimer,
                            const std::optional<bool>& disclaimer_enabled);

  Database& db() const { return db_; }

 private:
  Database& db_;
  const Clock& clock_;
  std::string pin_key_;
};

}  // namespace pelgo::service
