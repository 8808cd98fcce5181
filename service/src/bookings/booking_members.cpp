/*
 * Lists, adds, changes and removes the team members of one booking. Each route first calls
 * reach_booking with kOwnerOnly and from then on uses the booking id it returns, so the later
 * queries are tied to a booking the caller owns. A membership row points to a team_invites row and
 * keeps its flags and gallery ids as JSON text, which member_json parses again for the reply.
 */
#include "bookings/booking_members.hpp"

#include "bookings/booking_access.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// These names are the keys stored with a member, and routes elsewhere ask for them by the same
// spelling, as holding("canViewGallery") does. Renaming one here would leave stored rows and those
// checks with the old name.
constexpr const char* kFlags[] = {"canUploadSelection", "canUploadEdited",  "canViewSelections",
                                  "canViewGallery",     "canManageEvents",  "canCreateBookings",
                                  "canCreateExpenses",  "canManageCalendar"};

// Every flag, off unless sent as true; anything but true or false is refused.
Json read_permissions(const Json& body) {
  auto given = fields::optional_object(body, "permissions");
  if (!given) throw HttpError(400, "'permissions' is required");
  Json flags = Json::object();
  // Walks the known flags rather than the keys sent, so unknown keys are dropped and the stored
  // object holds the full set. Sending only {"canViewGallery": true} stores that one as true and
  // the other seven as false.
  for (const char* f : kFlags) {
    auto v = fields::optional_bool(*given, f);
    flags[f] = v.value_or(false);
  }
  return flags;
}

// Galleries of this booking only; an empty list lifts the limit.
Json read_allowed(Context& ctx, const Json& body, const std::string& booking_id) {
  Json ids = Json::array();
  auto it = body.find("allowed_event_ids");
  // A missing key means the same as an empty list, so a PATCH that leaves it out also lifts an
  // earlier limit.
  if (it == body.end() || it->is_null()) return ids;
  if (!it->is_array()) throw HttpError(400, "'allowed_event_ids' must be a list of gallery ids");
  for (const auto& id : *it) {
    // The order matters: the type test has to come before get<std::string>(), which throws on
    // other types, and the id's form is checked before the database is asked. One bad id refuses
    // the whole list.
    if (!id.is_string() || !is_record_id(id.get<std::string>()) ||
        !ctx.db.query_one("SELECT 1 FROM galleries WHERE id = ? AND booking_id = ?",
                          {id.get<std::string>(), booking_id}))
      throw HttpError(400, "'allowed_event_ids' names a gallery that is not in this booking");
    ids.push_back(id);
  }
  return ids;
}

// Column positions follow kMemberSelect. The invite's email stands in as the display name while no
// user name is found.
Json member_json(const Row& r) {
  return {{"id", r.text(0)},
          {"team_member_id", r.text(1)},
          {"permissions", Json::parse(r.text(2), nullptr, false)},
          {"allowed_event_ids", Json::parse(r.text(3), nullptr, false)},
          {"role", r.text(4)},
          {"invite_email", r.text(5)},
          {"display_name", r.is_null(6) ? Json(r.text(5)) : Json(r.text(6))}};
}

// The LEFT JOIN on users keeps members whose invite has no matching user yet; a plain join would
// drop them from the list.
constexpr const char* kMemberSelect =
    "SELECT m.id, m.team_member_id, m.permissions, m.allowed_event_ids, t.role, t.email, u.name "
    "FROM booking_members m JOIN team_invites t ON t.id = m.team_member_id LEFT JOIN users u ON u.id = t.member_user_id ";

// Looks the member up together with the booking, so a membership id from another booking gets the
// same 404 as an unknown one. The booking id passed in must already have been through
// reach_booking.
std::string owned_member(Context& ctx, const Call& call, const std::string& booking_id) {
  const std::string& id = call.param("memberId");
  if (!is_record_id(id) ||
      !ctx.db.query_one("SELECT 1 FROM booking_members WHERE id = ? AND booking_id = ?", {id, booking_id}))
    throw HttpError(404, "Member not found");
  return id;
}

}  // namespace

void register_booking_member_routes(Router& router, Context& ctx) {
  router.get("/bookings/{id}/members", [&ctx](Call& call) {
    BookingAccess a = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    Json list = Json::array();
    for (const Row& r : ctx.db.query(
             std::string(kMemberSelect) + "WHERE m.booking_id = ? ORDER BY m.created_at", {a.booking_id}))
      list.push_back(member_json(r));
    reply_json(call.res, 200, {{"members", list}});
  });

  router.post("/bookings/{id}/members", [&ctx](Call& call) {
    BookingAccess a = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    Json body = call.json();
    std::string member = fields::required_string(body, "team_member_id");
    // Only someone the studio itself invited to its team.
    if (!is_record_id(member) ||
        !ctx.db.query_one(
            "SELECT 1 FROM team_invites WHERE id = ? AND owner_id = ? AND status IN ('pending', 'active')",
            {member, a.owner_id}))
      throw HttpError(404, "Team member not found");
    // Both parts of the body are checked before the transaction opens, so a bad request never
    // starts a write.
    Json permissions = read_permissions(body);
    Json allowed = read_allowed(ctx, body, a.booking_id);
    std::string id = new_id();
    // The duplicate check and the insert share one transaction, and the 409 is thrown before
    // anything is inserted.
    ctx.db.transaction([&] {
      if (ctx.db.query_one("SELECT 1 FROM booking_members WHERE booking_id = ? AND team_member_id = ?",
                           {a.booking_id, member}))
        throw HttpError(409, "This team member is already on the booking");
      ctx.db.exec(
          "INSERT INTO booking_members (id, booking_id, team_member_id, permissions, allowed_event_ids, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {id, a.booking_id, member, permissions.dump(), allowed.dump(), ctx.clock.now_ms()});
    });
    // Reads the new row back through the join because role, email and name live in other tables.
    reply_json(
        call.res, 201,
        {{"member", member_json(*ctx.db.query_one(std::string(kMemberSelect) + "WHERE m.id = ?", {id}))}});
  });

  router.patch("/bookings/{id}/members/{memberId}", [&ctx](Call& call) {
    BookingAccess a = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    std::string id = owned_member(ctx, call, a.booking_id);
    Json body = call.json();
    // Replaces flags and galleries as a whole instead of merging them. Both arguments are
    // evaluated before exec runs, so a refused body leaves the row as it was.
    ctx.db.exec("UPDATE booking_members SET permissions = ?, allowed_event_ids = ? WHERE id = ?",
                {read_permissions(body).dump(), read_allowed(ctx, body, a.booking_id).dump(), id});
    reply_json(
        call.res, 200,
        {{"member", member_json(*ctx.db.query_one(std::string(kMemberSelect) + "WHERE m.id = ?", {id}))}});
  });

  router.del("/bookings/{id}/members/{memberId}", [&ctx](Call& call) {
    BookingAccess a = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    // owned_member runs while the argument list is built, so its 404 comes before the delete.
    ctx.db.exec("DELETE FROM booking_members WHERE id = ?", {owned_member(ctx, call, a.booking_id)});
    call.res.status = 204;
  });
}

}  // namespace pelgo::service
