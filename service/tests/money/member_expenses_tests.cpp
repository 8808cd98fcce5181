// Expenses a team member logs for the studio that employs them, through the membership paths,
// against a real service on loopback.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

class MemberExpensesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = svc.account("Ola", "ola@studio.test");
    member = svc.account("Tobi", "tobi@example.com");
    membership = join("tobi@example.com", member, {{"canCreateExpenses", true}});
    auto booking = svc.json_request("POST", "/bookings", {{"title", "Obi wedding"}}, owner.token);
    EXPECT_EQ(booking.status, 201) << booking.body;
    booking_id = booking.json()["booking"]["_id"];
    auto cats = svc.json_request("POST", "/money/expense-categories", {{"name", "Travel"}}, owner.token);
    category_id = cats.json()["categories"][0]["id"];
  }

  // An accepted invitation of Ola's studio with `permissions`; answers the membership id.
  std::string join(const std::string& email, const Session& who, const Json& permissions,
                   const std::string& owner_email = "ola@studio.test") {
    auto r = svc.json_request("POST", "/__test/invites",
                              {{"ownerEmail", owner_email}, {"email", email}, {"permissions", permissions}});
    EXPECT_EQ(r.status, 201) << r.body;
    std::string id = r.json()["id"];
    EXPECT_EQ(svc.request("POST", "/team-members/invites/" + id + "/accept", {}, who.token).status, 200);
    return id;
  }
  std::string path(const std::string& m, const std::string& rest = "/expenses") {
    return "/team-members/memberships/" + m + rest;
  }
  Reply log(const Json& body, const Session& who, const std::string& m) {
    return svc.json_request("POST", path(m), body, who.token);
  }
  Json expense(const std::string& title, double amount, const std::string& day) {
    return {{"title", title}, {"amount", amount}, {"occurred_on", day}};
  }

  TestService svc;
  Session owner, member;
  std::string membership, booking_id, category_id;
};

TEST_F(MemberExpensesTest, AMemberLogsExpensesThatTheStudioSeesAndCounts) {
  Json memberships = svc.get("/team-members/memberships", member.token).json()["memberships"];
  ASSERT_EQ(memberships.size(), 1u);
  EXPECT_EQ(memberships[0]["can_create_expenses"], true);
  EXPECT_EQ(memberships[0]["default_permissions"]["canCreateExpenses"], true);

  // The studio's categories are the member's to choose from.
  Json cats = svc.get(path(membership, "/expense-categories"), member.token).json()["categories"];
  ASSERT_EQ(cats.size(), 1u);
  EXPECT_EQ(cats[0]["name"], "Travel");

  Json fuel = expense("Fuel", 12000, "2026-03-04");
  fuel["category_id"] = category_id;
  fuel["note"] = "Lagos to Ibadan";
  auto added = log(fuel, member, membership);
  ASSERT_EQ(added.status, 201) << added.body;
  const std::string id = added.json()["expense"]["id"];
  EXPECT_EQ(added.json()["expense"]["scope"], "studio");
  ASSERT_EQ(log(expense("Assistant", 8000.5, "2026-03-20"), member, membership).status, 201);
  ASSERT_EQ(log(expense("Earlier", 500, "2026-02-27"), member, membership).status, 201);
  ASSERT_EQ(
      svc.json_request("POST", "/money/expenses", expense("Rent", 100000, "2026-03-01"), owner.token).status,
      201);

  // The member's list: their own, newest first, with the range's total and count.
  Json march = svc.get(path(membership) + "?from=2026-03-01&to=2026-03-31", member.token).json();
  EXPECT_EQ(march["count"], 2);
  EXPECT_EQ(march["total"], 20000.5);
  ASSERT_EQ(march["expenses"].size(), 2u);
  EXPECT_EQ(march["expenses"][0]["title"], "Assistant");
  EXPECT_EQ(march["expenses"][1]["category_id"], category_id);
  Json page2 = svc.get(path(membership) + "?limit=1&skip=1", member.token).json();
  EXPECT_EQ(page2["count"], 3);
  ASSERT_EQ(page2["expenses"].size(), 1u);
  EXPECT_EQ(page2["expenses"][0]["title"], "Fuel");

  // The studio sees them among its expenses, marked with who logged them, and in its figures.
  Json studio = svc.get("/money/expenses?from=2026-03-01&to=2026-03-31", owner.token).json()["expenses"];
  ASSERT_EQ(studio.size(), 3u);
  for (const Json& e : studio) {
    if (e["title"] == "Rent")
      EXPECT_EQ(e["logged_by"], nullptr);
    else
      EXPECT_EQ(e["logged_by_name"], "Tobi") << e;
  }
  auto spent = [&] {
    return svc.get("/money/dashboard?from=2026-03-01&to=2026-03-31", owner.token).json()["spentInPeriod"];
  };
  EXPECT_EQ(spent(), 120000.5);

  auto edited = svc.json_request("PATCH", path(membership, "/expenses/" + id),
                                 {{"amount", 15000}, {"category_id", nullptr}}, member.token);
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.json()["expense"]["amount"], 15000);
  EXPECT_EQ(edited.json()["expense"]["title"], "Fuel");
  EXPECT_EQ(edited.json()["expense"]["category_id"], nullptr);
  EXPECT_EQ(spent(), 123000.5);

  EXPECT_EQ(svc.request("DELETE", path(membership, "/expenses/" + id), {}, member.token).status, 204);
  EXPECT_EQ(spent(), 108000.5);
  EXPECT_EQ(svc.get(path(membership), member.token).json()["count"], 2);
}

TEST_F(MemberExpensesTest, OnlyAnActiveMemberWithThePermissionReachesTheirOwnExpenses) {
  auto logged = log(expense("Fuel", 1000, "2026-03-04"), member, membership);
  ASSERT_EQ(logged.status, 201);
  const std::string mine = logged.json()["expense"]["id"];
  const std::string owners =
      svc.json_request("POST", "/money/expenses", expense("Rent", 5000, "2026-03-01"), owner.token)
          .json()["expense"]["id"];

  Session viewer = svc.account("Vic", "vic@example.com");
  const std::string no_permission = join("vic@example.com", viewer, Json::object());
  Session other_owner = svc.account("Kemi", "kemi@other.test");
  Session removed = svc.account("Remi", "remi@example.com");
  const std::string removed_membership = join("remi@example.com", removed, {{"canCreateExpenses", true}});
  ASSERT_EQ(log(expense("Before removal", 10, "2026-03-04"), removed, removed_membership).status, 201);
  ASSERT_EQ(svc.request("DELETE", "/team-members/" + removed_membership, {}, owner.token).status, 204);
  EXPECT_EQ(svc.get("/team-members/memberships", removed.token).json()["memberships"], Json::array());
  // Removing is the studio's: nobody else removes its members, nor anyone twice.
  EXPECT_EQ(svc.request("DELETE", "/team-members/" + membership, {}, other_owner.token).status, 404);
  EXPECT_EQ(svc.request("DELETE", "/team-members/" + removed_membership, {}, owner.token).status, 404);

  struct Case {
    const char* who;
    std::string token, membership_id;
    int status;
  };
  const std::vector<Case> cases = {
      {"the studio owner", owner.token, membership, 404},
      {"another studio", other_owner.token, membership, 404},
      {"a member without the permission", viewer.token, no_permission, 403},
      {"a removed member", removed.token, removed_membership, 403},
      {"an unknown membership", member.token, std::string(24, 'a'), 404},
      {"a malformed membership", member.token, "..%2F..", 404},
      {"no token", "", membership, 401},
  };
  for (const Case& c : cases) {
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"GET", path(c.membership_id)},
        {"GET", path(c.membership_id, "/expense-categories")},
        {"POST", path(c.membership_id)},
        {"PATCH", path(c.membership_id, "/expenses/" + mine)},
        {"DELETE", path(c.membership_id, "/expenses/" + mine)},
    };
    for (const auto& [method, p] : calls)
      EXPECT_EQ(svc.json_request(method, p, expense("X", 1, "2026-03-05"), c.token).status, c.status)
          << c.who << ": " << method << " " << p;
  }

  // A member reaches only what they logged: the owner's expense is not theirs to change.
  for (const char* method : {"PATCH", "DELETE"})
    EXPECT_EQ(svc.json_request(method, path(membership, "/expenses/" + owners), {{"amount", 1}}, member.token)
                  .status,
              404)
        << method;
  Json rent = svc.get("/money/expenses", owner.token).json()["expenses"];
  EXPECT_EQ(rent.size(), 3u);
  // Nothing above changed the member's expense.
  EXPECT_EQ(svc.get(path(membership), member.token).json()["expenses"][0]["title"], "Fuel");
}

TEST_F(MemberExpensesTest, RefusesBadFieldsAndLinksOutsideTheMembersReach) {
  const auto bad = [&](const Json& body) { return log(body, member, membership).status; };
  Json base = expense("Fuel", 1000, "2026-03-04");
  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{{"amount", -5},
                                                                            {"amount", 0},
                                                                            {"amount", "lots"},
                                                                            {"amount", nullptr},
                                                                            {"title", ""},
                                                                            {"title", "   "},
                                                                            {"occurred_on", "2026-02-30"},
                                                                            {"occurred_on", "tomorrow"}}) {
    Json body = base;
    body[key] = value;
    EXPECT_EQ(bad(body), 400) << key << "=" << value;
  }
  for (const char* query : {"?from=2026-13-01", "?to=yesterday", "?limit=-1", "?limit=abc", "?skip=-3"})
    EXPECT_EQ(svc.get(path(membership) + query, member.token).status, 400) << query;

  // A booking of the studio the member was not added to, another studio's category: not found.
  Json tagged = base;
  tagged["booking_id"] = booking_id;
  EXPECT_EQ(bad(tagged), 404);
  Session other = svc.account("Kemi", "kemi@other.test");
  std::string foreign_category =
      svc.json_request("POST", "/money/expense-categories", {{"name", "Gear"}}, other.token)
          .json()["categories"][0]["id"];
  Json filed = base;
  filed["category_id"] = foreign_category;
  EXPECT_EQ(bad(filed), 404);

  // Once on the booking, the member lists it among the studio's bookings and may charge it.
  auto studio_bookings = [&](const std::string& m, const std::string& token) {
    return svc.get(path(m, "/bookings"), token);
  };
  EXPECT_EQ(studio_bookings(membership, member.token).json()["bookings"], Json::array());
  ASSERT_EQ(svc.json_request("POST", "/bookings/" + booking_id + "/members",
                             {{"team_member_id", membership}, {"permissions", {{"canViewGallery", true}}}},
                             owner.token)
                .status,
            201);
  Json listed = studio_bookings(membership, member.token).json()["bookings"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["_id"], booking_id);
  EXPECT_EQ(svc.get(path(membership, "/bookings?group=nope"), member.token).status, 400);
  EXPECT_EQ(studio_bookings(membership, other.token).status, 404);
  EXPECT_EQ(studio_bookings(std::string(24, 'b'), member.token).status, 404);
  auto job = log(tagged, member, membership);
  ASSERT_EQ(job.status, 201) << job.body;
  EXPECT_EQ(job.json()["expense"]["scope"], "booking");
  EXPECT_EQ(job.json()["expense"]["booking_label"], "Obi wedding");
  const std::string id = job.json()["expense"]["id"];
  EXPECT_EQ(
      svc.json_request("PATCH", path(membership, "/expenses/" + id), {{"amount", -1}}, member.token).status,
      400);
  EXPECT_EQ(svc.get(path(membership), member.token).json()["expenses"][0]["amount"], 1000);
}

}  // namespace
}  // namespace pelgo::service::testing
