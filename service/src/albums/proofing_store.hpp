#pragma once
// The client's feedback on a published album: comments on a spread or the cover, each tied
// to the revision the client was looking at, and the client's approval of a revision. A new
// revision starts "pending" again; comments of earlier revisions stay until resolved.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "store/database.hpp"

namespace pelgo::service::albums {

struct ProofingComment {
  std::string id;
  std::int64_t revision = 0;
  int spread_index = -1;  // -1 is the cover
  std::string spread_key;
  std::string spread_label;  // as the client saw it: "Cover", "Pages 4–5"
  std::string photo_id;      // empty: the comment is about the whole spread
  std::string text;
  std::string author_name;
  std::string status = "open";  // "open" or "resolved"
  std::int64_t created_at = 0;
};

struct Approval {
  std::string status = "pending";  // "pending", "approved" or "changes_requested"
  std::string author_name;
  std::string note;
  std::int64_t decided_at = 0;
};

class ProofingStore {
 public:
  ProofingStore(Database& db, const Clock& clock);

  ProofingComment add_comment(const std::string& album_id, ProofingComment c);
  std::vector<ProofingComment> comments(const std::string& album_id) const;  // oldest first
  std::optional<ProofingComment> set_status(const std::string& album_id, const std::string& comment_id,
                                            const std::string& status);

  void decide(const std::string& album_id, std::int64_t revision, Approval a);
  // The decision on `revision`, "pending" when there is none.
  Approval approval(const std::string& album_id, std::int64_t revision) const;

 private:
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service::albums

namespace pelgo::service::albums {

// A comment as the studio and the client site read it; `file_name` when the photo is known.
nlohmann::json comment_json(const ProofingComment& c, const std::string& file_name);
nlohmann::json approval_json(const Approval& a);

}  // namespace pelgo::service::albums
