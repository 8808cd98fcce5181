#pragma once
// Studio records made through the REST rows (clients, bookings, collections), and the
// gallery store opened on the running service's database for what only the client site
// or the upload flow writes (files, picks, likes, comments, downloads).
#include <memory>
#include <string>

#include "galleries/galleries_store.hpp"
#include "core/clock.hpp"
#include "store/database.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {

class StudioRecords {
 public:
  explicit StudioRecords(TestService& svc) : svc_(svc) {}

  std::string client(const std::string& token, const std::string& name, const std::string& email = {});
  std::string booking(const std::string& token, const std::string& title, const std::string& client_id = {});
  std::string collection(const std::string& token, const std::string& booking_id, const std::string& title);
  // A file record of a gallery, as an upload would leave it.
  std::string file(const std::string& gallery_id, const std::string& name, FileKind kind = FileKind::Proof);

  GalleryStore& store();

 private:
  TestService& svc_;
  Clock clock_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<GalleryStore> store_;
};

}  // namespace pelgo::service::testing
