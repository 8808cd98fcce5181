/*
 * Creates clients, bookings and collections by posting to the running service and hands back their
 * ids, which feed the next call: a booking id is needed for a collection, and a collection id
 * serves as the gallery id of a file. File records skip HTTP and go straight into the service's
 * database through a store opened on first use.
 */
#include "support/studio_records.hpp"

#include <gtest/gtest.h>

#include "core/secrets.hpp"

namespace pelgo::service::testing {
namespace {
// Expects a 201, but a failed expectation does not stop the test: an answer without the member
// gives an empty id.
std::string created_id(const Reply& r, const char* member, const char* id_key = "_id") {
  EXPECT_EQ(r.status, 201) << r.body;
  Json j = r.json();
  return j.contains(member) ? j[member].value(id_key, "") : "";
}
}  // namespace

std::string StudioRecords::client(const std::string& token, const std::string& name,
                                  const std::string& email) {
  Json body = {{"name", name}};
  if (!email.empty()) body["email"] = email;
  return created_id(svc_.json_request("POST", "/clients", body, token), "client");
}

std::string StudioRecords::booking(const std::string& token, const std::string& title,
                                   const std::string& client_id) {
  Json body = {{"title", title}, {"eventDate", "2026-12-20"}};
  if (!client_id.empty()) body["clientId"] = client_id;
  return created_id(svc_.json_request("POST", "/bookings", body, token), "booking");
}

std::string StudioRecords::collection(const std::string& token, const std::string& booking_id,
                                      const std::string& title) {
  return created_id(
      svc_.json_request("POST", "/bookings/" + booking_id + "/events", {{"title", title}}, token), "event",
      "id");
}

std::string StudioRecords::file(const std::string& gallery_id, const std::string& name, FileKind kind) {
  GalleryFileRecord f;
  f.gallery_id = gallery_id;
  f.kind = kind;
  f.file_name = name;
  // Only the record is written; no object is stored under this key.
  f.storage_key = "studios/test/" + gallery_id + "/" + file_kind_name(kind) + "/" + name;
  f.size = 1000;
  f.width = 1200;
  f.height = 800;
  return store().put_file(f);
}

GalleryStore& StudioRecords::store() {
  // The store is built on *db_, so the database is opened first. The PIN key is loaded from the
  // service's own data directory, so both sides use the same one.
  if (!store_) {
    db_ = std::make_unique<Database>(svc_.data_dir() / "service.db");
    store_ = std::make_unique<GalleryStore>(*db_, clock_,
                                            Secrets::load_or_create(svc_.data_dir()).gallery_pin_key);
  }
  return *store_;
}

}  // namespace pelgo::service::testing
