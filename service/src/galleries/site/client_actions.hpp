#pragma once
// What a client does on the gallery site, behind a booking code: pick and unpick (limit and
// lock), like, comment on a photo, submit the selection, download finals or extra
// deliverables (behind the booking's PIN when it asks for one). The site's routes and test
// control both run actions through `run`, so tests act exactly as a browser would.
//
// Every action is scoped: the code names a published booking, the gallery must be one of
// its galleries and every file one of that gallery's, so ids of another booking find
// nothing (404). Actions raise the studio's notifications.
#include <string>

#include "galleries/galleries_store.hpp"
#include "http/router.hpp"
#include "galleries/site/pin_attempts.hpp"

namespace pelgo::service {

struct Context;

// A booking code as links carry it: 4 to 64 letters, digits, "-" or "_".
bool is_booking_code(const std::string& code);

struct ClientScope {
  BookingRef booking;
  GalleryRecord gallery;
};

class ClientActions {
 public:
  explicit ClientActions(Context& ctx) : ctx_(ctx) {}

  // The booking of a code: 404 for a malformed or unknown code.
  BookingRef booking(const std::string& code) const;
  // The booking's gallery: 404 when the gallery is not one of its own, 403 (code
  // "unpublished") while the booking is not published.
  ClientScope scope(const std::string& code, const std::string& gallery_id) const;

  // `action` is "state", "pick", "like", "comment", "submit" or "download"; `body` carries
  // `email` and the action's fields. Throws HttpError for every refusal.
  Json run(const std::string& code, const std::string& gallery_id, const std::string& action,
           const Json& body, const std::string& client_address);

 private:
  Json state(const ClientScope& s, const std::string& email);
  Json pick(const ClientScope& s, const std::string& email, const Json& body);
  Json like(const ClientScope& s, const std::string& email, const Json& body);
  Json comment(const ClientScope& s, const std::string& email, const Json& body);
  Json submit(const ClientScope& s, const std::string& email);
  Json download(const ClientScope& s, const std::string& email, const Json& body,
                const std::string& client_address);
  void notify(const ClientScope& s, const std::string& type, const std::string& title, Json meta);

  Context& ctx_;
  PinAttempts pin_attempts_;
};

}  // namespace pelgo::service
