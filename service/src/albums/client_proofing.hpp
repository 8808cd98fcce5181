#pragma once
// What the client does on a shared album's page, behind the booking code: comment on the
// cover or a spread (optionally on one photo of it) and approve the album or ask for
// changes. Both name the `revision` the client is looking at; once the studio has published
// a newer one they are refused (409 "album_changed") so nobody approves a book they have not
// seen. Only a published album of the booking the code names is reachable; anything else is
// 404. Each raises the studio's notification.
#include <map>
#include <optional>
#include <string>

#include "albums/album_store.hpp"
#include "galleries/galleries_store.hpp"
#include "http/router.hpp"

namespace pelgo::service::albums {

class AlbumWork;

struct SharedAlbum {
  BookingRef booking;
  AlbumRow album;  // published, with `published_album`
};

// The published album the link names, or nothing.
std::optional<SharedAlbum> shared_album(AlbumWork& work, const std::string& code,
                                        const std::string& album_id);

// Storage keys and file names of the draft's photos, by photo id.
struct PhotoFile {
  std::string storage_key;
  std::string file_name;
};
std::map<std::string, PhotoFile> photo_files(const AlbumRow& album);

// `body`: `name`, `revision`, `spread_index` (-1 the cover), `text`, optional `photo_id`.
Json add_client_comment(AlbumWork& work, const std::string& code, const std::string& album_id,
                        const Json& body);
// `body`: `name`, `revision`, `status` ("approved" or "changes_requested"), optional `note`.
Json decide_client_approval(AlbumWork& work, const std::string& code, const std::string& album_id,
                            const Json& body);

}  // namespace pelgo::service::albums
