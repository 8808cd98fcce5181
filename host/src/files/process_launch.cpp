#include "files/process_launch.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/unique_fd.hpp"
#include "files/posix_text.hpp"

extern char** environ;

namespace pelgo::files {
namespace {

// Between fork and exec only async-signal-safe calls are allowed (other threads may hold
// locks), so errors travel back as a raw errno through a close-on-exec pipe.
[[noreturn]] void report_and_exit(int pipe_fd, int error) {
  ssize_t ignored = ::write(pipe_fd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// The host's environment with `changes` applied; built before fork, where allocation is unsafe.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& change : changes) replaced = replaced || name_of(change) == name_of(entry);
    if (!replaced) out.push_back(std::move(entry));
  }
  out.insert(out.end(), changes.begin(), changes.end());
  return out;
}

}  // namespace

void spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env) {
  if (has_nul(program.native())) throw std::system_error(EINVAL, std::generic_category());
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) {
    if (has_nul(arg)) throw std::system_error(EINVAL, std::generic_category());
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(env);
  std::vector<char*> envp;
  for (auto& entry : environment) {
    if (has_nul(entry)) throw std::system_error(EINVAL, std::generic_category());
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  UniqueFd read_end(fds[0]), write_end(fds[1]);

  pid_t middle = ::fork();
  if (middle < 0) throw std::system_error(errno, std::generic_category());
  if (middle == 0) {
    pid_t child = ::fork();
    if (child < 0) report_and_exit(write_end.get(), errno);
    if (child == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      report_and_exit(write_end.get(), errno);
    }
    ::_exit(0);
  }
  write_end.reset();
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // End of file without data: exec succeeded and closed the pipe.
  int error = 0;
  ssize_t n;
  do {
    n = ::read(read_end.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof error)) throw std::system_error(error, std::generic_category());
}

}  // namespace pelgo::files
