#pragma once
// Runs media work on a blocking worker thread and waits for it with a time limit. A worker that
// outlives the wait finishes in the background and its result is dropped.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/image.hpp"

namespace pelgo::media {

// 120 s; tests lower it so a stalled decode does not cost two minutes.
std::chrono::milliseconds task_time_limit();
void set_task_time_limit(std::chrono::milliseconds limit);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// When the task running on this thread stops being wanted (its command has timed out); empty
// outside a timed task. Decoders that can be stopped check it, so abandoned work ends instead
// of keeping a core busy.
Deadline task_deadline();

// Sets this thread's task deadline for its lifetime.
class DeadlineScope {
 public:
  explicit DeadlineScope(Deadline deadline);
  ~DeadlineScope();
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

 private:
  Deadline saved_;
};

// Starts a job on the pool for blocking media work.
void run_blocking(std::function<void()> job);

template <class T>
struct TimedOutcome {
  enum class End { Done, Failed, TimedOut, Panicked } end = End::TimedOut;
  std::optional<T> value;
  std::string message;  // the MediaError text (Failed) or the escaped exception (Panicked)
};

// Runs `work` on the blocking pool and waits, up to `limit` when one is given. MediaError
// thrown by `work` is its failure; any other exception means the worker died.
template <class T>
TimedOutcome<T> run_on_worker(std::function<T()> work, std::optional<std::chrono::milliseconds> limit) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<TimedOutcome<T>> outcome;
  };
  auto shared = std::make_shared<Shared>();
  const auto started = std::chrono::steady_clock::now();
  const Deadline deadline = limit ? Deadline(started + *limit) : std::nullopt;
  run_blocking([shared, deadline, work = std::move(work)] {
    DeadlineScope scope(deadline);
    TimedOutcome<T> out;
    try {
      out.value.emplace(work());
      out.end = TimedOutcome<T>::End::Done;
    } catch (const MediaError& e) {
      out.end = TimedOutcome<T>::End::Failed;
      out.message = e.what();
    } catch (const std::exception& e) {
      out.end = TimedOutcome<T>::End::Panicked;
      out.message = e.what();
    } catch (...) {
      out.end = TimedOutcome<T>::End::Panicked;
      out.message = "unknown exception";
    }
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(out);
    shared->done.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  auto ready = [&] { return shared->outcome.has_value(); };
  if (!limit)
    shared->done.wait(lock, ready);
  else if (!shared->done.wait_until(lock, started + *limit, ready))
    return {};
  return std::move(*shared->outcome);
}

template <class T>
TimedOutcome<T> run_with_time_limit(std::function<T()> work) {
  return run_on_worker<T>(std::move(work), task_time_limit());
}

template <class T>
TimedOutcome<T> run_blocking_untimed(std::function<T()> work) {
  return run_on_worker<T>(std::move(work), std::nullopt);
}

}  // namespace pelgo::media
