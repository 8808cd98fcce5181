// "/music" of an album: the chosen music (albums/album_music.hpp), or null.
#include "albums/album_music.hpp"
#include "albums/album_work.hpp"
#include "albums/album_access.hpp"
#include "albums/routes.hpp"

namespace pelgo::service::albums {
namespace {

// The attachment key that reading, storing and removing share; changing it would orphan music
// already stored.
constexpr const char* kMusicKind = "music";

void get_music(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // An album without music gets 200 with null rather than 404, so clients read one shape in either
  // case.
  reply_json(call.res, 200, {{"music", work.attachments.get(album.id, kMusicKind).value_or(Json())}});
}

void set_music(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  // The check runs before the put, so a body it throws on never replaces the stored music. The
  // reply carries the checked value, not the raw body.
  const Json music = checked_music(call.json());
  work.attachments.put(album.id, kMusicKind, music);
  reply_json(call.res, 200, {{"music", music}});
}

void remove_music(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  work.attachments.remove(album.id, kMusicKind);
  // The same null that reading gives once nothing is stored.
  reply_json(call.res, 200, {{"music", nullptr}});
}

}  // namespace

void register_album_music_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string path = "/bookings/{id}/albums/{albumId}/music";
  router.get(path, [work](Call& call) { get_music(*work, call); });
  router.put(path, [work](Call& call) { set_music(*work, call); });
  router.del(path, [work](Call& call) { remove_music(*work, call); });
}

}  // namespace pelgo::service::albums
