// The studio's side of client proofing: "/proofing" (publish state, the client's approval
// of the current revision, every comment), "/comments/{commentId}" (open ↔ resolved) and
// "/proofing/summary" (open comments grouped into tasks).
#include "albums/album_work.hpp"
#include "albums/client_proofing.hpp"
#include "albums/proofing_summary.hpp"
#include "albums/album_access.hpp"
#include "albums/routes.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service::albums {
namespace {

// Maps photo ids to file names, taken from the album row, so that comments can be shown with the
// name of their photo.
std::map<std::string, std::string> file_names(const AlbumRow& album) {
  std::map<std::string, std::string> out;
  for (const auto& [id, file] : photo_files(album)) out[id] = file.file_name;
  return out;
}

void get_proofing(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  const auto names = file_names(album);
  Json comments = Json::array();
  for (const auto& c : work.proofing.comments(album.id)) {
    // A comment may point to a photo that the album no longer lists; it is still shown, with an
    // empty name.
    auto name = names.find(c.photo_id);
    comments.push_back(comment_json(c, name == names.end() ? "" : name->second));
  }
  // An approval belongs to one revision, so an approval of an earlier revision is not reported for
  // the current one. An unpublished album shows the default Approval without a lookup.
  const Approval approval = album.published ? work.proofing.approval(album.id, album.revision) : Approval{};
  reply_json(call.res, 200,
             {{"published", album.published},
              {"revision", album.revision},
              {"approval", approval_json(approval)},
              {"comments", comments}});
}

void set_comment_status(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  // A missing status becomes empty text and fails the check below with the same 400 as a wrong
  // one.
  const std::string status = fields::optional_string(call.json(), "status").value_or("");
  if (status != "open" && status != "resolved") throw HttpError(400, "'status' must be open or resolved");
  // The album id goes along with the comment id, and an empty result becomes a 404.
  auto c = work.proofing.set_status(album.id, call.param("commentId"), status);
  if (!c) throw HttpError(404, "Comment not found");
  // Looked up after the update so that the reply has the same comment shape as the list in
  // get_proofing.
  const auto names = file_names(album);
  auto name = names.find(c->photo_id);
  reply_json(call.res, 200, {{"comment", comment_json(*c, name == names.end() ? "" : name->second)}});
}

void summarize(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // Computed from the current comments on each call and not stored, so read access suffices
  // although the route is a POST.
  reply_json(call.res, 200, summarize_comments(work.proofing.comments(album.id), file_names(album)));
}

}  // namespace

void register_album_proofing_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string base = "/bookings/{id}/albums/{albumId}";
  router.get(base + "/proofing", [work](Call& call) { get_proofing(*work, call); });
  // PATCH because only the comment's status changes.
  router.patch(base + "/comments/{commentId}", [work](Call& call) { set_comment_status(*work, call); });
  router.post(base + "/proofing/summary", [work](Call& call) { summarize(*work, call); });
}

}  // namespace pelgo::service::albums
