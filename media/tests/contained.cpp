/*
 * Runs test work in a forked child and brings back one text: its answer, or how it failed. The
 * public functions pass a lambda to in_child, which owns the fork, the pipe and the wait. The
 * lambda sets limits or takes memory readings inside the child, so the test process keeps its own
 * limits and peak.
 */
#include "contained.hpp"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/image.hpp"

namespace pelgo::media::testing {

namespace {

// A "Vm…:" line of /proc/self/status, in bytes.
std::uint64_t status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  // The colon ends the name, so a longer key with the same start does not match; "VmRSS: 2048 kB"
  // gives 2048 * 1024 = 2097152.
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
  throw std::runtime_error("no " + key + " in /proc/self/status");
}

void write_all(int fd, const std::string& s) {
  for (std::size_t at = 0; at < s.size();) {
    const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
    if (n <= 0) return;
    at += std::size_t(n);
  }
}

// Forks; the child runs `child` and writes its answer to the pipe. Returns the answer or how
// the child died.
std::string in_child(const std::function<std::string()>& child) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(fds[0]);
    std::string answer;
    try {
      answer = child();
    } catch (const std::exception& e) {
      answer = std::string("escaped: ") + e.what();
    }
    write_all(fds[1], answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // The pipe is drained before waitpid: an answer larger than the pipe's buffer would block the
  // child in write, and waiting first would then never end.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return out;
}

}  // namespace

std::string contained(const std::function<std::string()>& work, std::uint64_t budget) {
  return in_child([&] {
    const rlimit cpu{20, 20};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // Read in the child, so memory inherited over the fork does not use up the budget: 300 MiB
    // mapped and a budget of 64 MiB make a limit of 364 MiB.
    const rlim_t as = status_bytes("VmSize") + budget;
    const rlimit mem{as, as};
    ::setrlimit(RLIMIT_AS, &mem);
    try {
      return work();
    } catch (const MediaError& e) {
      return std::string("refused: ") + e.what();
    }
  });
}

std::string within_resident_budget(const std::function<std::string()>& work, std::uint64_t budget) {
  return in_child([&] {
    // The temporary stream closes at the end of this statement, so the write is done before the
    // next reading.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t start = status_bytes("VmRSS");
    std::string answer;
    try {
      answer = work();
    } catch (const MediaError& e) {
      answer = std::string("refused: ") + e.what();
    }
    const std::uint64_t growth = status_bytes("VmHWM") - start;
    return growth > budget ? "over budget: " + std::to_string(growth >> 20) + " MiB" : answer;
  });
}

std::uint64_t peak_memory_growth(const std::function<void()>& work) {
  const std::string answer = in_child([&] {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak restarts from the current size
    const std::uint64_t start = status_bytes("VmRSS");
    work();
    return std::to_string(status_bytes("VmHWM") - start);
  });
  // Work that threw or was killed leaves a text such as "escaped: ...", which holds no leading
  // number, so stoull throws here.
  return std::stoull(answer);
}

}  // namespace pelgo::media::testing
