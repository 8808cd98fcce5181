/*
 * Splits a decode between two processes that share a pixel mapping and a pipe, both made before
 * the fork so that each side holds them. The child caps its memory, fills the mapping, writes one
 * outcome text and exits. The parent polls the pipe until end of file or the deadline, reaps the
 * child, and copies the pixels out only when the text begins with a plus.
 */
#include "media/stoppable_decode.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/timed_task.hpp"

namespace pelgo::media {

namespace {

std::atomic<bool> in_process{false};

// Fresh anonymous pages read as zeros, so pixels a decoder leaves alone come out as 0.
struct SharedPixels {
  void* addr = MAP_FAILED;
  std::size_t size;
  explicit SharedPixels(std::size_t n) : size(n) {
    addr = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (addr == MAP_FAILED)
      throw MediaError(std::string("cannot map decoding memory: ") + std::strerror(errno));
  }
  ~SharedPixels() { ::munmap(addr, size); }
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Milliseconds until the deadline for poll(): -1 without one, 0 once it has passed.
int poll_wait(const Deadline& deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now())
          .count();
  // The cap keeps the value within an int: with 90 s left this gives 60000, and the caller's loop
  // asks again for the rest.
  return left <= 0 ? 0 : int(std::min<long long>(left, 60'000));
}

// The address space in use now, from /proc/self/status (0 when unreadable).
std::uint64_t address_space() {
  char buf[4096];
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  const char* line = std::strstr(buf, "VmSize:");
  return line ? std::strtoull(line + 7, nullptr, 10) * 1024 : 0;
}

[[noreturn]] void child(int out, std::uint8_t* pixels, std::uint64_t memory,
                        const std::function<std::string(std::uint8_t*)>& decode) {
  // The shared mapping is already part of this figure, so `memory` comes on top of it. A reading
  // of 0 sets no limit.
  if (const std::uint64_t now = address_space()) {
    const rlimit limit{rlim_t(now + memory), rlim_t(now + memory)};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  std::string why;
  // Nothing may unwind out of here, or the child would go on running the parent's code; a
  // bad_alloc from the limit becomes a text too.
  try {
    why = decode(pixels);
  } catch (...) {
    why = "decoder failed";
  }
  // The answer starts with its own outcome, so it does not depend on who reaps the child.
  const std::string answer = (why.empty() ? "+" : "-") + why;
  for (std::size_t at = 0; at < answer.size();) {
    const ssize_t n = ::write(out, answer.data() + at, answer.size() - at);
    if (n <= 0) break;
    at += std::size_t(n);
  }
  ::_exit(0);
}

}  // namespace

void set_decode_in_process(bool yes) { in_process = yes; }

Image decode_in_child(ImageSize size, int channels, std::uint64_t memory,
                      const std::function<std::string(std::uint8_t* pixels)>& decode) {
  if (in_process) {
    Image img = Image::blank(size.width, size.height, channels);
    if (std::string why = decode(img.pixels.data()); !why.empty()) throw MediaError(why);
    return img;
  }
  SharedPixels shared(std::size_t(size.width) * size.height * std::size_t(channels));
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw MediaError(std::string("cannot start decoder: ") + std::strerror(errno));
  Fd read_end{fds[0]}, write_end{fds[1]};
  const pid_t pid = ::fork();
  if (pid < 0) throw MediaError(std::string("cannot start decoder: ") + std::strerror(errno));
  if (pid == 0) child(write_end.fd, static_cast<std::uint8_t*>(shared.addr), memory, decode);
  ::close(write_end.fd);
  // An open copy here would keep read() from ever reporting end of file. The -1 stops ~Fd from
  // closing the same number again, which another thread could hold by then.
  write_end.fd = -1;

  // The child's message, until it closes its end by exiting.
  const Deadline deadline = task_deadline();
  std::string answer;
  for (;;) {
    pollfd p{read_end.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, poll_wait(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // poll can return 0 early, after the 60 s cap or with under a millisecond left, so the clock
    // is asked again before the child is killed.
    if (ready == 0 && deadline && std::chrono::steady_clock::now() >= *deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      throw MediaError("decoding stopped: the time limit passed");
    }
    if (ready <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(read_end.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buf, std::size_t(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe's text decides the outcome; the exit status only words the error when there is none.
  if (answer.empty()) {
    if (WIFSIGNALED(status))
      throw MediaError("the decoder crashed (signal " + std::to_string(WTERMSIG(status)) + ")");
    throw MediaError("the decoder ended without an answer");
  }
  if (answer[0] != '+') throw MediaError(answer.substr(1));
  Image img{size.width, size.height, channels, {}};
  const auto* px = static_cast<const std::uint8_t*>(shared.addr);
  img.pixels.assign(px, px + shared.size);
  return img;
}

}  // namespace pelgo::media
