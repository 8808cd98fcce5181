#pragma once
// Everything a route module needs, built once by the server. Modules register their
// routes with `register_routes(Router&, Context&)` and reach each other's services here.
#include <functional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "pelgo_service/server.hpp"

namespace pelgo::service {

class Database;
class AccessTokens;
class Accounts;
class Sessions;
class Notifications;
class TeamInvites;
class ObjectStore;
class PresignedAddresses;
class EventHub;
class FaultControl;
class UpdateFeed;
class GalleryStore;

struct Context {
  const Options& options;
  Clock& clock;
  Database& db;
  AccessTokens& tokens;
  Accounts& accounts;
  Sessions& sessions;
  Notifications& notifications;
  TeamInvites& invites;
  ObjectStore& objects;
  PresignedAddresses& presigned;
  EventHub& events;
  FaultControl& faults;
  UpdateFeed& update_feed;
  GalleryStore& galleries;
  std::function<std::string()> base_url;
};

}  // namespace pelgo::service
