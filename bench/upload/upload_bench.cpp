// A Review upload of a folder of 24-megapixel JPEGs, end to end, against a named peer in the
// same run and on the same stand-in service:
//   ours: the host commands the interface calls, as it calls them — collect_upload_paths, then
//         6 preparations at once (read_image_metadata_cmd, compress_to_temp 2400 wide, quality
//         97, watermark), presign runs of 50 in order, 6 upload_file transfers at once,
//         /uploads/complete and cleanup_temp_files;
//   peer: vipsthumbnail (2400 wide, quality 97, no watermark) and curl PUTs, two xargs -P 6
//         pipelines joined by a pipe, to addresses presigned before its clock starts.
// Prints both times, ours/peer, and the processor use of our process while it prepared:
// (user + system) / wall / 2 cores. The service runs in a child process so that its work is
// not counted as ours.
//   upload_bench [--count N] [--rounds N] [--sources DIR]
// --sources keeps the generated photos in DIR and reuses them on the next run.
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.hpp"
#include "core/events.hpp"
#include "base/worker_pool.hpp"
#include "media/codecs.hpp"
#include "pelgo_service/server.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Both worker counts match the two `-P 6` stages in run_peer; change them together or the
// comparison is no longer like for like.
constexpr int kPrepareWorkers = 6;
constexpr int kTransfers = 6;
constexpr std::size_t kPresignRun = 50;

class NoEvents final : public pelgo::EventSink {
 public:
  void emit_to(const std::string&, const std::string&, const json&) override {}
  void broadcast(const std::string&, const json&) override {}
};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "[upload_bench] %s\n", what.c_str());
  std::exit(1);
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Adds user and system time: 3 s and 250000 µs become 3.25. RUSAGE_SELF covers all threads of this
// process. RUSAGE_CHILDREN covers only children that have ended and been waited for, so the
// service, which is still running during the rounds, is not in the peer's figure.
double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// A photo-like 6000 x 4000 picture, different for every seed: gradients, blocks and fine
// noise, JPEG quality 92 (about the size a camera writes).
void make_photo(const fs::path& path, std::uint32_t seed) {
  pelgo::media::Image img = pelgo::media::Image::blank(6000, 4000, 3);
  // The multiplication spreads neighbouring seeds far apart. The generator below is an xorshift,
  // which would stay at 0 forever if it started there.
  std::uint32_t x32 = seed * 2654435761u + 1;
  // 0 to 96; moves the red gradient and the blue blocks sideways, so pictures differ in more than
  // their noise.
  const int shift = int(seed % 97);
  for (std::uint32_t y = 0; y < img.height; ++y) {
    std::uint8_t* p = img.row(y);
    for (std::uint32_t x = 0; x < img.width; ++x, p += 3) {
      // The state runs on from row to row, so the noise does not restart on each line.
      x32 ^= x32 << 13, x32 ^= x32 >> 17, x32 ^= x32 << 5;
      // The low four bits give 0 to 15, shifted to -8 to 7. All three channels of a pixel share
      // this value.
      const int n = int(x32 & 15) - 8;
      // Clamped because the sum can leave the byte range: at x = 5999 with shift 96 the gradient
      // alone gives 6671 * 255 / 6000 = 283, which would wrap to a dark value in a uint8_t.
      p[0] = std::uint8_t(std::clamp(int((x + shift * 7) * 255 / 6000) + n, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(y * 255 / 4000) + n, 0, 255));
      // Diagonal pattern of 48-pixel blocks at the levels 40, 120 and 200. With shift 0 in the top
      // row, x = 0 gives 40, x = 48 gives 120, x = 96 gives 200, and x = 144 starts again at 40.
      p[2] = std::uint8_t(std::clamp(int((((x + shift) / 48 + y / 48) % 3) * 80 + 40) + n, 0, 255));
    }
  }
  auto bytes = pelgo::media::encode_jpeg(img, 92);
  // Written under another name first, so an interrupted run leaves no half photo to reuse.
  const fs::path part = path.string() + ".part";
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before the rename.
  std::ofstream(part, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  fs::rename(part, path);
}

// Returns the paths in number order, whichever thread made the files. The seed is the number in
// the name, so a reused photo has the same picture a new one would get.
std::vector<fs::path> photos(const fs::path& dir, int count) {
  fs::create_directories(dir);
  std::vector<fs::path> out;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i + 1);
    out.push_back(dir / name);
  }
  // Hands each index to exactly one of the two threads, so no photo is made twice.
  std::atomic<std::size_t> next{0};
  std::atomic<int> made{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < out.size();)
      if (!fs::exists(out[i])) make_photo(out[i], std::uint32_t(i + 1)), ++made;
  };
  std::thread other(work);
  // The calling thread works as well, which makes two generators in total.
  work();
  other.join();
  if (made) std::printf("generated %d photos of 6000 x 4000 in %s\n", made.load(), dir.c_str());
  return out;
}

// The stand-in service in a child process, forked before this process starts any thread.
class ServiceProcess {
 public:
  // Returns only after the child has started the server and sent its address through the pipe, so
  // url() is usable from then on.
  explicit ServiceProcess(const fs::path& data) {
    int fds[2];
    if (pipe(fds) != 0) die("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // ends with the benchmark, however that ends
      ::close(fds[0]);
      pelgo::service::Options o;
      o.data_dir = data;
      o.test_control = true;
      pelgo::service::Server server(o);
      server.start();
      // The newline marks the end of the address; the parent cuts it off again.
      const std::string url = server.base_url() + "\n";
      // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise run or be written twice.
      if (::write(fds[1], url.data(), url.size()) < 0) _exit(1);
      ::close(fds[1]);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &set, nullptr);
      int sig = 0;
      sigwait(&set, &sig);
      server.stop();
      _exit(0);
    }
    ::close(fds[1]);
    char buf[256];
    // Waits for the child's address. The parent has closed its own write end by now, so a child
    // that dies first yields 0 here instead of blocking the read forever.
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    // Covers a read error (-1), a pipe closed without data (0) and a lone newline (1).
    if (n <= 1) die("the service did not start");
    // n counts the newline, so 22 bytes read give an address of 21 characters. The explicit length
    // makes a terminating zero in buf unnecessary.
    url_.assign(buf, std::size_t(n - 1));
  }
  // Waits for the child to end, so nothing writes to the data directory any more when main removes
  // it.
  ~ServiceProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

// Holds one account and one booking for the whole run. Its HTTP client is used by the main thread
// only; the worker threads of run_ours go through Host instead.
class Studio {
 public:
  explicit Studio(const std::string& url) : http_(url) {
    http_.set_read_timeout(120);
    token_ = post("/__test/accounts",
                  {{"name", "Bench Studio"}, {"email", "bench@studio.test"}, {"onboardingCompleted", true}},
                  201)["token"];
    booking_ =
        post("/bookings", {{"title", "Bench wedding"}, {"eventDate", "2026-12-20"}}, 201)["booking"]["_id"];
  }
  // Any status other than the expected one ends the benchmark, so callers can index into the
  // answer without checking it.
  json post(const std::string& path, const json& body, int expect = 200) {
    auto r = http_.Post(path, {{"Authorization", "Bearer " + token_}}, body.dump(), "application/json");
    if (!r || r->status != expect)
      die(path + " answered " + (r ? std::to_string(r->status) + " " + r->body : "nothing"));
    return json::parse(r->body);
  }
  json get(const std::string& path) {
    auto r = http_.Get(path, {{"Authorization", "Bearer " + token_}});
    if (!r || r->status != 200) die(path + " answered " + (r ? std::to_string(r->status) : "nothing"));
    return json::parse(r->body);
  }
  // Each side gets a new gallery in each round, which lets files_in count the result of a single
  // upload.
  std::string gallery(const std::string& title) {
    return post("/bookings/" + booking_ + "/events", {{"title", title}}, 201)["event"]["id"];
  }
  json context(const std::string& gallery) const {
    return {{"booking_id", booking_}, {"event_id", gallery}, {"upload_type", "selection"}};
  }
  std::size_t files_in(const std::string& gallery) { return get("/selections/" + gallery)["files"].size(); }

 private:
  httplib::Client http_;
  std::string token_, booking_;
};

// A host command on the command pool, as a call from a page runs.
class Host {
 public:
  Host() : commands_(pelgo::build_command_registry([](const std::string&, const std::string&) {})) {}
  // Blocks the calling thread until the pool has run the command. That wait is also what keeps
  // `name`, `args` and `done` alive for the lambda, which holds them by reference. The preparing
  // and sending threads call this at the same time, so the pool's size also limits how many
  // commands really run at once.
  json invoke(const std::string& name, const json& args) {
    std::promise<pelgo::Outcome> done;
    pelgo::command_pool().submit(
        [&] { done.set_value(commands_.call(name, args, pelgo::CallContext{"main"})); });
    auto outcome = done.get_future().get();
    if (!outcome.ok) die(name + ": " + outcome.error());
    return outcome.value;
  }

 private:
  pelgo::Registry commands_;
};

// One photo ready for presigning. The name is that of the picked file, and the metadata is read
// from the original, while path and size belong to the compressed temporary copy that is sent.
struct Prepared {
  std::string name, path;
  std::uint64_t size = 0;
  json metadata;
};

struct Transfer {
  std::string url, path, key;
};

// Finished transfers wait here for the 6 senders; `close` ends them once everything is queued.
class TransferQueue {
 public:
  void push(Transfer t) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(t));
    cv_.notify_one();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Wakes every waiting sender, as each of them has to see the end for itself; push wakes only
    // one because it adds one item.
    cv_.notify_all();
  }
  // Returns nothing only when the queue is both closed and empty, so transfers still queued at
  // close() are sent before the senders stop.
  std::optional<Transfer> take() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    Transfer t = std::move(items_.front());
    items_.pop_front();
    return t;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Transfer> items_;
  bool closed_ = false;
};

// The prepare figures run from the start of the round until the last preparer finishes. Transfers
// already overlap with that period, so their processor time is included.
struct OursResult {
  double seconds, prepare_seconds, prepare_cpu;
};

// Runs three stages that overlap. The preparers fill `ready` in whatever order they finish, this
// thread presigns the photos in picked order and queues them, and the senders drain the queue.
// Completion and cleanup follow once all of them have ended.
OursResult run_ours(Host& host, Studio& studio, const std::vector<fs::path>& sources,
                    const std::string& gallery) {
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds(RUSAGE_SELF);
  json paths = json::array();
  for (const auto& s : sources) paths.push_back(s.string());
  const json picked = host.invoke("collect_upload_paths", {{"paths", paths}});
  // Taken from the command's answer, not from `sources`; main compares the gallery with the number
  // of sources afterwards.
  const std::size_t n = picked.size();

  // One slot per photo, empty until it is prepared. The size is fixed here, and `mutex` guards the
  // slots.
  std::vector<std::optional<Prepared>> ready(n);
  std::mutex mutex;
  std::condition_variable ready_cv;
  std::atomic<std::size_t> next{0};
  std::atomic<int> preparing{kPrepareWorkers};
  double prepare_seconds = 0, prepare_cpu = 0;
  auto prepare = [&] {
    // The atomic increment gives each photo to one preparer; an index of n or more ends the
    // thread.
    for (std::size_t i; (i = next++) < n;) {
      const std::string path = picked[i]["path"];
      json metadata = host.invoke("read_image_metadata_cmd", {{"filePath", path}});
      json copy = host.invoke("compress_to_temp", {{"filePath", path},
                                                   {"maxWidth", 2400},
                                                   {"quality", 97},
                                                   {"studioName", "Bench Studio"},
                                                   {"watermark", true},
                                                   {"showLogo", false}});
      // Taken only after both commands have finished, so the slow work runs without the lock.
      std::lock_guard lock(mutex);
      ready[i] = Prepared{picked[i]["name"], copy["temp_path"], copy["size"], metadata};
      ready_cv.notify_all();
    }
    // The decrement is atomic, so exactly one thread, the last to finish, sees 0 and records the
    // figures.
    if (--preparing == 0) {
      std::lock_guard lock(mutex);
      prepare_seconds = since(start);
      prepare_cpu = cpu_seconds(RUSAGE_SELF) - cpu_start;
    }
  };

  TransferQueue queue;
  std::vector<std::string> completed;
  std::mutex completed_mutex;
  auto send = [&] {
    while (auto t = queue.take()) {
      json r = host.invoke(
          "upload_file",
          {{"url", t->url}, {"filePath", t->path}, {"fileId", t->key}, {"contentType", "image/jpeg"}});
      // A command can succeed as a call and still report a failed transfer in its result. invoke
      // catches the first kind of failure, this line the second.
      if (r.value("success", false) != true) die("upload_file: " + r.dump());
      std::lock_guard lock(completed_mutex);
      // Filled in the order in which transfers finish; the picture order travels separately, as
      // `sequence` in the metadata.
      completed.push_back(t->key);
    }
  };

  std::vector<std::thread> threads;
  for (int i = 0; i < kPrepareWorkers; ++i) threads.emplace_back(prepare);
  for (int i = 0; i < kTransfers; ++i) threads.emplace_back(send);

  // Runs of 50 prepared files in order go to presign one after another; their files join the queue.
  std::string upload_id;
  json metadata = json::array();
  std::vector<std::string> temp_paths;
  // `sent` counts the photos already presigned. 120 photos go out as runs of 50, 50 and 20.
  for (std::size_t sent = 0; sent < n;) {
    std::vector<Prepared> run;
    {
      std::unique_lock lock(mutex);
      // Counts the unbroken stretch of prepared photos from `sent` on. If photo 3 is missing while
      // 4 to 60 are ready, k stops at 3 and the wait goes on, which keeps the order. `k == n` lets
      // through a last run shorter than 50.
      ready_cv.wait(lock, [&] {
        std::size_t k = sent;
        while (k < n && ready[k]) ++k;
        return k - sent >= kPresignRun || k == n;
      });
      // Copies the run under the lock and stops at 50 even if more are ready. The lock is released
      // before the request below, so preparers are not held up by the network.
      for (std::size_t k = sent; k < n && ready[k] && run.size() < kPresignRun; ++k) run.push_back(*ready[k]);
    }
    json body = studio.context(gallery);
    // The first request has no id; the one it is answered with goes into all later requests and
    // ties the runs to a single upload.
    if (!upload_id.empty()) body["upload_id"] = upload_id;
    body["files"] = json::array();
    for (const auto& p : run)
      body["files"].push_back({{"name", p.name}, {"size", p.size}, {"mime_type", "image/jpeg"}});
    json answer = studio.post("/uploads/presign", body);
    upload_id = answer["upload_id"];
    // Answers are matched to files by position. `sent + k` is the place in the whole upload: the
    // third file of the second run gets 50 + 2 = 52.
    for (std::size_t k = 0; k < run.size(); ++k) {
      const json& f = answer["files"][k];
      const json& m = run[k].metadata;
      metadata.push_back({{"storage_key", f["storage_key"]},
                          {"file_name", run[k].name},
                          {"width", m["width"]},
                          {"height", m["height"]},
                          {"sequence", sent + k}});
      temp_paths.push_back(run[k].path);
      queue.push({f["presigned_url"], run[k].path, f["storage_key"]});
    }
    // Moved on only after the loop above, which still needs the old value for `sequence`.
    sent += run.size();
  }
  // Must come after the last push: a sender that finds the queue closed and empty stops for good.
  // The joins that follow make `completed` and the prepare figures readable without a lock.
  queue.close();
  for (auto& t : threads) t.join();
  studio.post("/uploads/complete", {{"upload_id", upload_id},
                                    {"event_id", gallery},
                                    {"upload_type", "selection"},
                                    {"file_count", n},
                                    {"completed_files", completed},
                                    {"file_metadata", metadata}});
  // Only now are the temporary copies no longer needed, since all senders have ended. The cleanup
  // is part of our measured time.
  host.invoke("cleanup_temp_files", {{"paths", temp_paths}});
  return {since(start), prepare_seconds, prepare_cpu};
}

struct PeerResult {
  double seconds, cpu;
};

PeerResult run_peer(Studio& studio, const std::vector<fs::path>& sources, const std::string& gallery,
                    const fs::path& work) {
  // Addresses first (not timed): the peer has no presign step of its own.
  const fs::path out = work / "peer-out";
  // Clears the previous round's pictures, so each round converts into an empty directory.
  fs::remove_all(out);
  fs::create_directories(out);
  std::ofstream list(work / "peer-list.txt");
  std::string upload_id;
  for (std::size_t at = 0; at < sources.size(); at += kPresignRun) {
    json body = studio.context(gallery);
    if (!upload_id.empty()) body["upload_id"] = upload_id;
    body["files"] = json::array();
    // Ends the last run early: with 120 photos and `at` = 100, `end` is 120 and not 150.
    const std::size_t end = std::min(sources.size(), at + kPresignRun);
    // The size is a guess: the stored object takes whatever size the PUT brings.
    for (std::size_t i = at; i < end; ++i)
      body["files"].push_back(
          {{"name", sources[i].filename().string()}, {"size", 1 << 20}, {"mime_type", "image/jpeg"}});
    // Each answer counts its files from 0, hence `i - at` below: photo index 57 in the run that
    // starts at 50 is entry 7.
    json answer = studio.post("/uploads/presign", body);
    upload_id = answer["upload_id"];
    for (std::size_t i = at; i < end; ++i)
      list << sources[i].string() << ' ' << (out / sources[i].filename()).string() << ' '
           << answer["files"][i - at]["presigned_url"].get<std::string>() << '\n';
  }
  // Flushes the list before xargs reads it.
  list.close();
  // The first stage takes three fields per line: source as $0, output as $1, address as $2. It
  // passes on output and address once a picture is converted, so uploads start while others are
  // still being converted. xargs splits at blanks, so the paths must not contain any.
  const std::string command =
      "xargs -P 6 -n 3 sh -c 'vipsthumbnail \"$0\" --size 2400x -o \"$1[Q=97]\" && echo \"$1 $2\"' < '" +
      (work / "peer-list.txt").string() +
      "' | xargs -P 6 -n 2 sh -c 'curl -sS -f -o /dev/null -T \"$0\" -H \"Content-Type: image/jpeg\" \"$1\"'";
  // This counter is a running total over earlier children, so the difference isolates this
  // pipeline.
  const double cpu_before = cpu_seconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) die("peer pipeline failed: " + command);
  const double seconds = since(start);
  return {seconds, cpu_seconds(RUSAGE_CHILDREN) - cpu_before};
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200, rounds = 1;
  fs::path sources_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option counts only when a value follows it. atoi gives 0 for text that is not a number,
    // which is raised to 1, so there is at least one photo and one round.
    if (a == "--count" && i + 1 < argc)
      count = std::max(1, std::atoi(argv[++i]));
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--sources" && i + 1 < argc)
      sources_dir = argv[++i];
    else {
      std::fprintf(stderr, "usage: upload_bench [--count N] [--rounds N] [--sources DIR]\n");
      return 2;
    }
  }
  const fs::path work = fs::temp_directory_path() / ("pelgo-upload-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  ::setenv("TMPDIR", work.c_str(), 1);  // the exports write into work/pelgo_uploads
  {
    ServiceProcess service(work / "service");  // before any thread of this process
    pelgo::set_event_sink(std::make_shared<NoEvents>());
    // Without --sources the photos are made under `work` and removed with it at the end.
    const auto sources = photos(sources_dir.empty() ? work / "photos" : sources_dir, count);
    Studio studio(service.url());
    Host host;
    std::printf(
        "Review upload of %d photos of 24 MP (2400 wide, quality 97), 6 preparations and 6 transfers at once\n",
        count);
    OursResult best_ours{1e300, 0, 0};
    PeerResult best_peer{1e300, 0};
    for (int round = 0; round < rounds; ++round) {
      const std::string ours_gallery = studio.gallery("Ours " + std::to_string(round));
      OursResult o = run_ours(host, studio, sources, ours_gallery);
      // Checked before the round's time is used, so an upload that lost files can't produce a
      // result.
      if (std::size_t held = studio.files_in(ours_gallery); held != sources.size())
        die("the gallery holds " + std::to_string(held) + " files after our upload");
      const std::string peer_gallery = studio.gallery("Peer " + std::to_string(round));
      PeerResult p = run_peer(studio, sources, peer_gallery, work);
      std::printf("  round %d: ours %.2f s (prepared in %.2f s), peer %.2f s\n", round + 1, o.seconds,
                  o.prepare_seconds, p.seconds);
      std::fflush(stdout);
      // Copies the whole result, so the prepare figures printed below come from the same round as
      // the best time.
      if (o.seconds < best_ours.seconds) best_ours = o;
      if (p.seconds < best_peer.seconds) best_peer = p;
    }
    // Share of two cores in use: 10 s of processor time within 6.25 s gives 10 / 6.25 / 2 = 0.8,
    // printed as 80 %.
    const double busy = best_ours.prepare_cpu / best_ours.prepare_seconds / 2.0;
    std::printf("ours (host commands)           %7.2f s\n", best_ours.seconds);
    std::printf("peer (vipsthumbnail | curl)    %7.2f s  (processor %.0f %% of 2 cores)\n", best_peer.seconds,
                100.0 * best_peer.cpu / best_peer.seconds / 2.0);
    std::printf("ours / peer                    %7.2f\n", best_ours.seconds / best_peer.seconds);
    std::printf("our processor use while preparing: %.0f %% of 2 cores (%.1f s of processor in %.2f s)\n",
                100.0 * busy, best_ours.prepare_cpu, best_ours.prepare_seconds);
  }
  // Runs after the block above has closed, when the service has been stopped and its files are no
  // longer in use.
  fs::remove_all(work);
  return 0;
}
