// Team membership from the invited side: memberships, and answering an invitation by id.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Plays an invitation through from both sides over HTTP: the owner's invite is created by a test
// route, the invited person answers by id, and the tests read the result back from the state, the
// membership list and the owner's notifications. SetUp creates the three accounts before any
// invite, since the invite names its owner by email. The stranger is signed in but not invited,
// which separates a missing right from a missing sign-in.
class MembershipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = svc.account("Ola", "ola@studio.test");
    member = svc.account("Ada", "ada@example.com");
    stranger = svc.account("Eve", "eve@example.com");
  }
  // Creates a pending invitation and returns its id. The owner's address must match the one used
  // in SetUp, and email decides which account may answer.
  std::string invite(const std::string& email, const std::string& role = "editor") {
    auto r = svc.json_request("POST", "/__test/invites",
                              {{"ownerEmail", "ola@studio.test"}, {"email", email}, {"role", role}});
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["id"];
  }
  // The verb, accept or decline, becomes the last path segment, and the id is inserted without
  // encoding, so the tests can pass malformed ids through as they are.
  Reply answer(const std::string& id, const std::string& verb, const std::string& token) {
    return svc.request("POST", "/team-members/invites/" + id + "/" + verb, {}, token);
  }
  Json memberships(const std::string& token) {
    return svc.get("/team-members/memberships", token).json()["memberships"];
  }

  TestService svc;
  Session owner, member, stranger;
};

TEST_F(MembershipsTest, AcceptingByIdAddsTheStudioToMemberships) {
  std::string id = invite("ada@example.com");
  // A pending invitation is not yet a membership.
  EXPECT_EQ(memberships(member.token), Json::array());
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", member.token).json()["state"], "pending");

  auto accepted = answer(id, "accept", member.token);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  // The invitation keeps its id when it becomes a membership, so the same value is expected in the
  // list and in the notification.
  EXPECT_EQ(accepted.json()["member_id"], id);

  Json list = memberships(member.token);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["owner_name"], "Ola");
  EXPECT_EQ(list[0]["default_role"], "editor");
  EXPECT_EQ(list[0]["default_permissions"]["canViewGallery"], true);
  EXPECT_EQ(list[0]["default_permissions"]["canCreateBookings"], false);
  EXPECT_EQ(list[0]["can_use_timesheet"], true);
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", member.token).json()["state"], "active");
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", owner.token).json()["state"], "active");
  // The owner's own studio does not appear as a membership.
  EXPECT_EQ(memberships(owner.token), Json::array());

  // The owner hears about it.
  Json inbox = svc.get("/notifications", owner.token).json()["notifications"];
  // Stops the test on an empty inbox before its first entry is read.
  ASSERT_FALSE(inbox.empty());
  EXPECT_EQ(inbox[0]["type"], "collab.accepted");
  EXPECT_EQ(inbox[0]["memberId"], id);
}

TEST_F(MembershipsTest, DecliningRevokesAndAnsweredInvitesAreGone) {
  std::string id = invite("ada@example.com");
  ASSERT_EQ(answer(id, "decline", member.token).status, 200);
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", member.token).json()["state"], "revoked");
  EXPECT_EQ(memberships(member.token), Json::array());
  EXPECT_EQ(svc.get("/notifications", owner.token).json()["notifications"][0]["type"], "collab.declined");

  // Anything no longer pending answers 404, which the interface resolves through the state.
  for (const char* verb : {"accept", "decline"})
    EXPECT_EQ(answer(id, verb, member.token).status, 404) << verb;
  // A declined invitation does not block a new one to the same address, and the second id can be
  // accepted once.
  std::string second = invite("ada@example.com");
  ASSERT_EQ(answer(second, "accept", member.token).status, 200);
  EXPECT_EQ(answer(second, "accept", member.token).status, 404);
}

TEST_F(MembershipsTest, OnlyTheInvitedPersonMayAnswer) {
  std::string id = invite("ada@example.com");
  // A signed-in stranger gets 404, the same answer as for an unknown id, so the reply does not
  // reveal that the invitation exists.
  for (const char* verb : {"accept", "decline"}) {
    EXPECT_EQ(answer(id, verb, stranger.token).status, 404) << verb;
    EXPECT_EQ(answer(id, verb, "").status, 401) << verb;
  }
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", stranger.token).status, 404);
  // Covers an id that is not hexadecimal, one with encoded slashes that climbs out of the path,
  // and 24 hex digits that match no invitation. Each gets the same 404.
  for (const std::string& bad : {std::string("nothex"), std::string("..%2F..%2Fetc"), std::string(24, 'f')}) {
    EXPECT_EQ(answer(bad, "accept", member.token).status, 404) << bad;
    EXPECT_EQ(svc.get("/team-members/invites/" + bad + "/state", member.token).status, 404) << bad;
  }
  EXPECT_EQ(svc.get("/team-members/memberships").status, 401);
  // None of the refused answers changed the invitation.
  EXPECT_EQ(svc.get("/team-members/invites/" + id + "/state", member.token).json()["state"], "pending");
}

TEST_F(MembershipsTest, AViewerGetsReadOnlyPermissions) {
  std::string id = invite("ada@example.com", "viewer");
  ASSERT_EQ(answer(id, "accept", member.token).status, 200);
  // The role given in the invite decides the permissions: a viewer may see selections but not
  // upload them.
  Json perms = memberships(member.token)[0]["default_permissions"];
  EXPECT_EQ(perms["canUploadSelection"], false);
  EXPECT_EQ(perms["canViewSelections"], true);
}

}  // namespace
}  // namespace pelgo::service::testing
