/*
 * Builds the one AlbumWork that the album routes share and hands it to the register function of
 * each group, then adds a switch for tests when the options ask for it.
 */
#include "albums/routes.hpp"

#include "albums/album_work.hpp"
#include "albums/share_page.hpp"
#include "core/context.hpp"

namespace pelgo::service::albums {

void register_album_routes(Router& router, Context& ctx) {
  auto work = std::make_shared<AlbumWork>(ctx);
  register_album_record_routes(router, work);
  register_album_photo_routes(router, work);
  register_album_generation_routes(router, work);
  register_album_proofing_routes(router, work);
  register_album_review_routes(router, work);
  register_album_itinerary_routes(router, work);
  register_album_style_routes(router, work);
  register_album_music_routes(router, work);
  register_album_share_page(router, work);
  // This route is public and changes state that the other routes share, so it is registered only
  // with test_control on. The lambda's copy of the shared_ptr keeps that state alive.
  if (ctx.options.test_control)
    router.post("/__test/album-work",
                [work](Call& call) {
                  const Json body = call.json();
                  // Takes a real JSON boolean; 1 or "true" gets the 400.
                  if (!body.contains("paused") || !body["paused"].is_boolean())
                    throw HttpError(400, "'paused' must be true or false");
                  work->set_paused(body["paused"].get<bool>());
                  reply_json(call.res, 200, {{"paused", body["paused"]}});
                },
                {.access = Access::Public});
}

}  // namespace pelgo::service::albums
