#pragma once
// Permission bits do not stop root, and the tests may run as root: checks about unreadable
// files then run in a child process that has dropped to the "nobody" user.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace pelgo::testing {

inline ::testing::AssertionResult holds_unprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0)
    return check() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "check failed";
  pid_t pid = ::fork();
  if (pid < 0) return ::testing::AssertionFailure() << "fork failed";
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "check failed as nobody (status " << status << ")";
}

}  // namespace pelgo::testing
