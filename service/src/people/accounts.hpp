#pragma once
// Local studio accounts and the profile that GET "/me" answers.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "http/router.hpp"
#include "store/database.hpp"

namespace pelgo::service {

struct Account {
  std::string id;
  std::string email;
  std::string name;
  std::string studio_name;
  std::string studio_location;
  bool onboarding_completed = false;
};

class Accounts {
 public:
  Accounts(Database& db, const Clock& clock);

  // Signs in as the account with this e-mail, creating it on first use.
  Account find_or_create(const std::string& name, const std::string& email);
  // Signs in with a password. The first sign-in of an e-mail (a new account, or one that has
  // none yet) sets it; later ones must match. 401 otherwise.
  Account sign_in_with_password(const std::string& name, const std::string& email,
                                const std::string& password);
  std::optional<Account> find(const std::string& id) const;
  std::optional<Account> find_by_email(const std::string& email) const;
  void complete_onboarding(const std::string& id, const std::string& studio_name,
                           const std::string& location);

  // Other areas add their fields to the profile (counts, flags) through this.
  using ProfileField = std::function<void(const Account&, Json&)>;
  void add_profile_field(ProfileField field) { profile_fields_.push_back(std::move(field)); }
  Json profile(const Account& account) const;

 private:
  Database& db_;
  const Clock& clock_;
  std::vector<ProfileField> profile_fields_;
};

// A plausible e-mail address: one "@", something on both sides, a dot in the domain,
// no spaces or control characters.
bool is_plausible_email(const std::string& email);

}  // namespace pelgo::service
