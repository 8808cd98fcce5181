/*
 * Fills an empty database with a demo studio: two accounts, three bookings with generated photos,
 * three notifications and a team invite. seed_demo runs seed_gallery once for each entry of
 * kGalleries, passing one running seed by reference, so pictures and file names differ across the
 * galleries. It goes through the stores and helpers the service itself uses, so objects, file
 * records and selections are created together.
 */
#include "demo/seed.hpp"

#include <cstdio>

#include "people/accounts.hpp"
#include "bookings/bookings.hpp"
#include "people/clients.hpp"
#include "galleries/galleries_store.hpp"
#include "messages/notifications.hpp"
#include "people/team_invites.hpp"
#include "core/context.hpp"
#include "demo/sample_photo.hpp"
#include "objects/object_store.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// What the client has done with a gallery so far.
enum class Stage { Untouched, Picked, Delivered };

// One line of the table below. The slug becomes part of the storage keys, and the stage decides
// the booking's status and how far seed_gallery goes.
struct DemoGallery {
  const char* slug;
  const char* title;
  const char* client;
  const char* email;
  const char* date;
  int photos;
  Stage stage;
};

// The photo counts also fix the file names: 8, 5 and 6 photos give DSC_1001 to DSC_1008, DSC_1009
// to DSC_1013 and DSC_1014 to DSC_1019. seed_demo refers to entries by position and to one file by
// name, so changes here must be carried over there.
constexpr DemoGallery kGalleries[] = {
    {"adaeze-tunde-wedding", "Adaeze & Tunde — Wedding", "Adaeze Okonkwo", "adaeze@example.com", "2026-11-14",
     8, Stage::Picked},
    {"kemi-graduation", "Kemi's Graduation", "Kemi Balogun", "kemi@example.com", "2026-11-28", 5,
     Stage::Delivered},
    {"harbour-cafe-brand", "Harbour Café — Brand Shoot", "Harbour Café Ltd", "hello@harbourcafe.example",
     "2026-12-05", 6, Stage::Untouched},
};

constexpr int kPhotoWidth = 1200, kPhotoHeight = 800;

// A client, a booking for them and one collection holding the photos, with the client's
// picks or the delivered finals as the stage says.
void seed_gallery(Context& ctx, const Account& owner, const DemoGallery& g, std::uint32_t& seed) {
  // The order follows the ids: the client's id goes into the booking, the booking's id into the
  // gallery and the gallery's id into each file record.
  ClientDraft client;
  client.name = g.client;
  client.email = g.email;
  BookingDraft booking;
  booking.title = g.title;
  booking.client_id = create_client(ctx, owner.id, client);
  booking.event_date = g.date;
  booking.status = g.stage == Stage::Delivered ? "delivered"
                   : g.stage == Stage::Picked  ? "in_selection"
                                               : "active";
  const std::string booking_id = create_booking(ctx, owner.id, booking);
  const std::string gallery_id =
      ctx.galleries.create_gallery(booking_id, "Highlights", std::nullopt, std::nullopt);

  std::string prefix = account_key(owner.id, std::string("galleries/") + g.slug + "/");
  std::vector<std::string> file_ids, final_ids;
  for (int i = 1; i <= g.photos; ++i) {
    char name[32];
    // The name must be built before the next line raises the seed, so that seed 1 gives
    // DSC_1001.jpg and the first picture.
    std::snprintf(name, sizeof name, "DSC_%04d.jpg", 1000 + static_cast<int>(seed));
    std::string jpeg = sample_photo_jpeg(kPhotoWidth, kPhotoHeight, seed++);
    GalleryFileRecord file;
    file.gallery_id = gallery_id;
    file.file_name = name;
    file.width = kPhotoWidth;
    file.height = kPhotoHeight;
    // The proof comes first; a final is added only for a delivered gallery. Both hold the same
    // picture under the same file name, and "finals/" keeps their storage keys apart so the second
    // put does not replace the first.
    for (FileKind kind : {FileKind::Proof, FileKind::Edited}) {
      if (kind == FileKind::Edited && g.stage != Stage::Delivered) break;
      file.kind = kind;
      file.storage_key = prefix + (kind == FileKind::Edited ? "finals/" : "") + name;
      // The object is stored before its record is made because the record takes its size from the
      // result of put.
      file.size =
          static_cast<std::int64_t>(ctx.objects.put(file.storage_key, jpeg, "image/jpeg", owner.id).size);
      std::string id = ctx.galleries.put_file(file);
      (kind == FileKind::Proof ? file_ids : final_ids).push_back(id);
    }
  }
  if (g.stage == Stage::Untouched) return;
  // At most three picks, fewer if the gallery is smaller. The notification in seed_demo says 3, so
  // the two belong together.
  for (std::size_t i = 0; i < 3 && i < file_ids.size(); ++i)
    ctx.galleries.set_pick(gallery_id, file_ids[i], g.email, true);
  // This reads the first file without a check, so an entry past the Untouched stage needs at least
  // one photo.
  ctx.galleries.set_like(gallery_id, file_ids[0], g.email, true);
  ctx.galleries.add_comment(gallery_id, file_ids[0], g.email, "Can we brighten this one a little?");
  ctx.galleries.submit_selection(gallery_id, g.email);
  if (g.stage == Stage::Delivered) {
    ctx.galleries.set_require_download_pin(booking_id, true);
    ctx.galleries.set_published(booking_id, true);
    ctx.galleries.record_download(gallery_id, {g.email, "all", final_ids, 0});
  }
}

}  // namespace

void seed_demo(Context& ctx) {
  // COUNT returns a row even for an empty table, so the result can be read directly. A single
  // account is enough to skip the seeding.
  if (ctx.db.query_one("SELECT COUNT(*) FROM users")->integer(0) > 0) return;
  Account owner = ctx.accounts.find_or_create("Ada Eze", "demo@pelgo.local");
  ctx.accounts.complete_onboarding(owner.id, "Lumen & Co. Studio", "Lagos, Nigeria");
  // Gives the address invited at the end an account of its own.
  ctx.accounts.find_or_create("Tobi Adeyemi", "tobi@pelgo.local");

  // Shared by all the galleries and raised once per photo, not once per file record.
  std::uint32_t seed = 1;
  for (const auto& g : kGalleries) seed_gallery(ctx, owner, g, seed);

  ctx.notifications.raise(owner.id, {{"type", "selection.submitted"},
                                     {"title", "Selection submitted"},
                                     {"body", std::string(kGalleries[0].client) + " picked 3 photos from " +
                                                  kGalleries[0].title + "."},
                                     {"href", {{"tab", "selections"}}}});
  ctx.notifications.raise(owner.id, {{"type", "payment.received"},
                                     {"title", "Payment received"},
                                     {"body", std::string(kGalleries[1].client) + " paid ₦150,000."}});
  // DSC_1015.jpg is the second photo of the third gallery, which starts at seed 14.
  ctx.notifications.raise(owner.id, {{"type", "gallery.liked"},
                                     {"title", "New favourites"},
                                     {"body", std::string(kGalleries[2].client) + " liked 3 photos."},
                                     {"meta", {{"fileName", "DSC_1015.jpg"}}}});
  ctx.invites.invite(owner, "tobi@pelgo.local", "editor");
  std::fprintf(stderr, "[demo] seeded the studio of demo@pelgo.local\n");
}

}  // namespace pelgo::service
