#include "demo/seed.hpp"

#include <cstdio>

#include "api/accounts.hpp"
#include "api/notifications.hpp"
#include "api/team_invites.hpp"
#include "core/context.hpp"
#include "demo/sample_photo.hpp"
#include "objects/object_store.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

struct DemoGallery {
  const char* slug;
  const char* title;
  const char* client;
  const char* date;
  int photos;
};

constexpr DemoGallery kGalleries[] = {
    {"adaeze-tunde-wedding", "Adaeze & Tunde — Wedding", "Adaeze Okonkwo", "2026-11-14", 8},
    {"kemi-graduation", "Kemi's Graduation", "Kemi Balogun", "2026-11-28", 5},
    {"harbour-cafe-brand", "Harbour Café — Brand Shoot", "Harbour Café Ltd", "2026-12-05", 6},
};

}  // namespace

void seed_demo(Context& ctx) {
  if (ctx.db.query_one("SELECT COUNT(*) FROM users")->integer(0) > 0) return;
  Account owner = ctx.accounts.find_or_create("Ada Eze", "demo@pelgo.local");
  ctx.accounts.complete_onboarding(owner.id, "Lumen & Co. Studio", "Lagos, Nigeria");
  ctx.accounts.find_or_create("Tobi Adeyemi", "tobi@pelgo.local");

  std::uint32_t seed = 1;
  for (const auto& g : kGalleries) {
    std::string prefix = account_key(owner.id, std::string("galleries/") + g.slug + "/");
    for (int i = 1; i <= g.photos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "DSC_%04d.jpg", 1000 + static_cast<int>(seed));
      ctx.objects.put(prefix + name, sample_photo_jpeg(1200, 800, seed++), "image/jpeg", owner.id);
    }
  }

  ctx.notifications.raise(owner.id, {{"type", "selection.submitted"},
                                     {"title", "Selection submitted"},
                                     {"body", std::string(kGalleries[0].client) + " picked 24 photos from " +
                                                  kGalleries[0].title + "."},
                                     {"href", {{"tab", "selections"}}}});
  ctx.notifications.raise(owner.id, {{"type", "payment.received"},
                                     {"title", "Payment received"},
                                     {"body", std::string(kGalleries[1].client) + " paid ₦150,000."}});
  ctx.notifications.raise(owner.id, {{"type", "gallery.liked"},
                                     {"title", "New favourites"},
                                     {"body", std::string(kGalleries[2].client) + " liked 3 photos."},
                                     {"meta", {{"fileName", "DSC_1015.jpg"}}}});
  ctx.invites.invite(owner, "tobi@pelgo.local", "editor");
  std::fprintf(stderr, "[demo] seeded the studio of demo@pelgo.local\n");
}

}  // namespace pelgo::service
