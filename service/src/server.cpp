/*
 * Assembles the whole service and runs its HTTP server on a background thread. Constructing a
 * Server prepares the data directory, builds the stores in dependency order and registers the
 * routes on one router, passing the shared context to each group. start then connects the router
 * to the HTTP server, binds the port, sets up the host check and launches the listening thread.
 * stop ends open streams and held requests before it stops the server and joins the thread, and
 * the destructor calls it so that members are not torn down under running requests.
 */
#include "pelgo_service/server.hpp"

#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <thread>

#include "albums/routes.hpp"
#include "people/accounts.hpp"
#include "bookings/availability.hpp"
#include "bookings/booking_conflicts.hpp"
#include "bookings/booking_requests.hpp"
#include "bookings/booking_status.hpp"
#include "bookings/catalogue.hpp"
#include "money/extra_invoices.hpp"
#include "bookings/bookings.hpp"
#include "people/clients.hpp"
#include "bookings/booking_members.hpp"
#include "bookings/booking_moments.hpp"
#include "galleries/galleries.hpp"
#include "galleries/galleries_store.hpp"
#include "people/memberships.hpp"
#include "money/money_buckets.hpp"
#include "money/member_expenses.hpp"
#include "money/money_expenses.hpp"
#include "money/money_reports.hpp"
#include "money/money_tax.hpp"
#include "messages/notifications.hpp"
#include "money/payments.hpp"
#include "money/payment_settings.hpp"
#include "people/session.hpp"
#include "people/team_invites.hpp"
#include "core/update_feed.hpp"
#include "uploads/uploads.hpp"
#include "core/context.hpp"
#include "core/secrets.hpp"
#include "galleries/download_addresses.hpp"
#include "demo/seed.hpp"
#include "http/access_tokens.hpp"
#include "http/cors.hpp"
#include "http/host_check.hpp"
#include "http/router.hpp"
#include "http/request_pool.hpp"
#include "messages/outbox.hpp"
#include "messages/outbox_control.hpp"
#include "images/routes.hpp"
#include "galleries/music/routes.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"
#include "objects/multipart.hpp"
#include "objects/routes.hpp"
#include "objects/video_upload.hpp"
#include "galleries/site/gallery_site.hpp"
#include "people/site/sign_in_pages.hpp"
#include "sse/event_hub.hpp"
#include "store/database.hpp"
#include "testing/control_routes.hpp"
#include "testing/faults.hpp"
#include "testing/upload_control.hpp"
#include "video/routes.hpp"

namespace pelgo::service {
namespace {
// The folder holds the master key, the database and every stored object: its owner only.
std::filesystem::path prepared(const std::filesystem::path& dir) {
  // With an empty path, the names joined to it later, such as service.db, would land in the
  // current working directory.
  if (dir.empty()) throw std::runtime_error("the service needs a data directory");
  std::filesystem::create_directories(dir);
  // replace also tightens a directory that already existed, taking away group and other
  // permissions that create_directories leaves as they are.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  return dir;
}
}  // namespace

// Members are declared in dependency order: later ones use earlier ones and are
// destroyed first.
struct Server::Impl {
  // Initialisers run in the order the members are declared below, not the order written here, so
  // moving a member can make another use it before it exists. options takes over opts first, and
  // the rest must read options because opts has been moved from.
  explicit Impl(Options opts)
      : options(std::move(opts)),
        data_dir(prepared(options.data_dir)),
        secrets(Secrets::load_or_create(data_dir)),
        db(data_dir / "service.db"),
        tokens(secrets.token_key, clock, options.access_token_ttl_seconds),
        events(options.streams_per_account),
        accounts(db, clock),
        sessions(db, clock, tokens, secrets.handover_key),
        notifications(db, clock, events),
        invites(db, clock, accounts, notifications),
        objects(data_dir / "objects", db, clock),
        presigned(secrets.storage_key, clock),
        update_feed(PELGO_SERVICE_VERSION, iso8601_utc(clock.now_ms())),
        galleries(db, clock, secrets.gallery_pin_key),
        outbox(db, clock, data_dir / "outbox",
               options.smtp_url.empty() ? std::nullopt
                                        : std::optional<SmtpSettings>({options.smtp_url, options.smtp_from})),
        context{options,  clock,         db,          tokens,    accounts,
                sessions, notifications, invites,     objects,   presigned,
                events,   faults,        update_feed, galleries, [this] { return base_url(); }},
        router([this](const httplib::Request& req) { return tokens.authenticate(req); }) {
    // Route handlers can capture context by reference, as the team invitation routes do, so it has
    // to keep its address for as long as the router is in use. Holding Impl behind a pointer
    // provides that.
    register_session_routes(router, context);
    register_sign_in_pages(router, context);
    register_gallery_site(router, context);
    register_notification_routes(router, context);
    register_team_invite_routes(router, context);
    register_membership_routes(router, context);
    register_client_routes(router, context);
    register_catalogue_routes(router, context);
    register_availability_routes(router, context);
    register_booking_routes(router, context);
    register_booking_schedule_routes(router, context);
    register_booking_status_routes(router, context);
    register_booking_member_routes(router, context);
    register_booking_moments_routes(router, context);
    register_gallery_routes(router, context);
    register_music_routes(router, context);
    register_download_address_routes(router, context);
    albums::register_album_routes(router, context);
    register_booking_request_routes(router, context);
    // outbox is not part of context, so the groups that need it receive it as an extra argument.
    register_payment_settings_routes(router, context, outbox);
    register_payment_routes(router, context, outbox);
    register_extra_invoice_routes(router, context, outbox);
    register_money_expense_routes(router, context);
    register_member_expense_routes(router, context);
    register_money_bucket_routes(router, context);
    register_money_report_routes(router, context, outbox);
    register_money_tax_routes(router, context);
    register_update_feed_routes(router, context);
    register_object_routes(router, context);
    // The results of the multipart and video registrations are arguments to later ones, so these
    // calls must stay above register_upload_routes.
    auto multipart = register_multipart_routes(router, context);
    auto videos = register_video_routes(router, context);
    register_video_delivery_routes(router, context, videos);
    auto upload_settings = register_upload_routes(router, context, multipart, videos);
    register_image_routes(router, context);
    // Without test_control these control routes are not registered and faults is not hooked into
    // the router.
    if (options.test_control) {
      register_test_control_routes(router, context);
      register_upload_control_routes(router, *upload_settings);
      register_outbox_control_routes(router, context, outbox);
      router.set_interceptor(
          [this](const httplib::Request& req, httplib::Response& res) { return faults.intercept(req, res); });
    }
    if (options.demo) seed_demo(context);
  }

  // Reads port at the time of the call, so the callback stored in context gives the bound address
  // once start has run; before that the port part is 0.
  std::string base_url() const { return "http://" + options.bind_address + ":" + std::to_string(port); }

  Options options;
  std::filesystem::path data_dir;
  Secrets secrets;
  Clock clock;
  Database db;
  AccessTokens tokens;
  EventHub events;
  Accounts accounts;
  Sessions sessions;
  Notifications notifications;
  TeamInvites invites;
  ObjectStore objects;
  PresignedAddresses presigned;
  // Built by default, so it is absent from the initialiser list. context is given it, so it must
  // stay declared above context.
  FaultControl faults;
  UpdateFeed update_feed;
  GalleryStore galleries;
  Outbox outbox;
  Context context;
  // Declared before http, whose handlers reach router and host_check, so both are destroyed after
  // it.
  Router router;
  std::optional<HostCheck> host_check;  // known once the port is
  httplib::Server http;
  // Joinable means the server was started and not yet stopped; start and stop both test this.
  // Destroying it while joinable would terminate the program.
  std::thread thread;
  // Stays 0 until start, then holds the bound port, or -1 when binding a fixed port failed.
  int port = 0;
};

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() { stop(); }

// Binds in the calling thread, so a failure reaches the caller as an exception and port() is
// usable on return; only the listening loop runs in the background.
void Server::start() {
  auto& s = *impl_;
  // A second call while the server runs does nothing.
  if (s.thread.joinable()) return;
  const std::size_t threads = s.options.worker_threads;
  // The library takes ownership of the queue it is handed.
  s.http.new_task_queue = [threads] { return new RequestPool(threads); };
  // Lets a client send up to 1000 requests over one connection before it has to reconnect.
  s.http.set_keep_alive_max_count(1000);
  // Small JSON answers would otherwise wait on delayed ACKs (about 40 ms each).
  s.http.set_tcp_nodelay(true);
  // Handlers go in before the thread starts, so the first request already finds them.
  s.router.install(s.http);
  install_cors(s.http);
  // Port 0 lets the system pick a free port, and bind_to_any_port returns the one chosen. A fixed
  // port such as 8080 gives 8080 when the bind succeeds and -1 when it fails, so the single test
  // below covers both ways.
  s.port = s.options.port == 0
               ? s.http.bind_to_any_port(s.options.bind_address)
               : (s.http.bind_to_port(s.options.bind_address, s.options.port) ? s.options.port : -1);
  if (s.port <= 0)
    throw std::runtime_error("cannot listen on " + s.options.bind_address + ":" +
                             std::to_string(s.options.port));
  // Uses the port actually bound, since options.port may be 0.
  s.host_check.emplace(s.options, s.port);
  // Runs before routing. A refused request stops at the first test, and only one that passes it
  // can be answered as a preflight. Handled ends the request here; Unhandled lets it go on to its
  // route.
  s.http.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    bool answered = s.host_check->refuse_foreign(req, res) || answer_preflight(req, res);
    return answered ? httplib::Server::HandlerResponse::Handled : httplib::Server::HandlerResponse::Unhandled;
  });
  s.thread = std::thread([&s] { s.http.listen_after_bind(); });
}

// The order matters: an open stream or a held request keeps its thread busy, so the join at the
// end could wait on it indefinitely if it were not released first.
void Server::stop() {
  // Makes a call before start, or a repeated one, do nothing.
  if (!impl_ || !impl_->thread.joinable()) return;
  impl_->events.shutdown();  // open streams end, so their threads can be joined
  impl_->faults.clear();     // and held requests go
  impl_->http.stop();
  impl_->thread.join();
}

// stop does not reset the value, so the last port can still be read afterwards.
int Server::port() const { return impl_->port; }

std::string Server::base_url() const { return impl_->base_url(); }

}  // namespace pelgo::service
