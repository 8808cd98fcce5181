// Time from process start to the first paint of the first screen: the program signed out (its
// sign-in screen) and, given a signed-in home, signed in (its Dashboard), against a bare
// WebKitGTK window loading a blank page, which is the floor of this platform. All print
// "[window] '<label>' first paint (<screen>) …" on stderr; the time is taken here, from fork to
// the arrival of that line. PELGO_BIN names another program build.
//   startup_bench [runs] [--signed-in HOME]
// HOME holds data/, config/ and cache/ folders of a signed-in program (bench/startup/signed-in
// makes one); every run starts from a fresh copy of it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Paint {
  double seconds;
  std::string screen;
};

// Starts argv with stderr on a pipe and waits for the first-paint line; the child is then
// stopped. Every run gets fresh data, config and cache folders.
std::optional<Paint> first_paint(const std::vector<std::string>& argv, const fs::path& home,
                                 const fs::path& seed = {}) {
  fs::remove_all(home);
  if (seed.empty())
    for (const char* d : {"data", "config", "cache"}) fs::create_directories(home / d);
  else
    fs::copy(seed, home, fs::copy_options::recursive);
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    ::dup2(fds[1], 2);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::close(fds[0]);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ::close(fds[1]);
  std::optional<Paint> found;
  std::string seen;
  char buf[4096];
  pollfd p{fds[0], POLLIN, 0};
  while (!found && poll(&p, 1, 60'000) > 0) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, std::size_t(n));
    if (const auto at = seen.find("first paint (");
        at != std::string::npos && seen.find('\n', at) != std::string::npos) {
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto open = at + 13;
      found = Paint{secs, seen.substr(open, seen.find(')', open) - open)};
    }
  }
  kill(-pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ::close(fds[0]);
  if (!found)
    std::fprintf(stderr, "[startup_bench] no first paint from %s:\n%s\n", argv[0].c_str(), seen.c_str());
  return found;
}

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  fs::path seed;
  std::vector<double> times;
  std::string screen;
};

struct Row {
  double median;
};

// Runs every subject once per round, in turn, so that a machine that slows down or speeds up
// during the measurement weighs on all of them alike.
bool measure_in_rounds(std::vector<Subject>& subjects, int runs, const fs::path& home) {
  for (int i = 0; i < runs; ++i)
    for (auto& s : subjects) {
      auto p = first_paint(s.argv, home, s.seed);
      if (!p) return false;
      s.times.push_back(p->seconds);
      s.screen = p->screen;
    }
  return true;
}

Row report(Subject& s) {
  std::sort(s.times.begin(), s.times.end());
  const double median = s.times[s.times.size() / 2];
  std::printf("  %-26s median %6.3f s  (min %.3f, max %.3f), screen '%s'\n", s.name.c_str(), median,
              s.times.front(), s.times.back(), s.screen.c_str());
  return Row{median};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  fs::path signed_in_home;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--signed-in" && i + 1 < argc)
      signed_in_home = argv[++i];
    else
      runs = std::max(1, std::atoi(a.c_str()));
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup_bench needs a display: xvfb-run -a dbus-run-session %s\n", argv[0]);
    return 2;
  }
  const char* env_bin = std::getenv("PELGO_BIN");
  const std::string pelgo = env_bin && *env_bin ? env_bin : PELGO_BIN;
  const fs::path home = fs::temp_directory_path() / ("pelgo-startup-bench-" + std::to_string(getpid()));
  std::printf("cold start to first paint, %d runs each, taken in turn\n", runs);
  // Warm the page cache once so neither side pays for the first read of its libraries.
  first_paint({BLANK_VIEW_BIN}, home);
  first_paint({pelgo}, home);
  std::vector<Subject> subjects = {{"bare WebKitGTK window", {BLANK_VIEW_BIN}, {}, {}, {}},
                                   {"pelgo, signed out", {pelgo}, {}, {}, {}}};
  if (!signed_in_home.empty()) subjects.push_back({"pelgo, signed in", {pelgo}, signed_in_home, {}, {}});
  const bool measured = measure_in_rounds(subjects, runs, home);
  fs::remove_all(home);
  if (!measured) return 1;
  std::vector<Row> rows;
  for (auto& s : subjects) rows.push_back(report(s));
  std::printf("  pelgo signed out / bare window: %.2f\n", rows[1].median / rows[0].median);
  if (rows.size() > 2)
    std::printf("  pelgo signed in / bare window: %.2f\n", rows[2].median / rows[0].median);
  return 0;
}
