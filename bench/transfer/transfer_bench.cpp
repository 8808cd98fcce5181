// Throughput of the transfer commands against named peers, in one run, on the same
// in-process stand-in service:
//   upload_file of a 1 GiB file          vs  curl -T
//   download job of 200 x 5 MiB files    vs  curl --parallel --parallel-max 4
//   upload_video_tus of a 1 GiB file     vs  tus-js-client (node)
// Each line prints both throughputs and ours/peer; above 1.0 means faster than the peer.
// Options: --upload-mib N, --files N, --file-mib N, --rounds N (defaults 1024, 200, 5, 2).
// The upload commands' own diagnostic lines go to standard error.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/events.hpp"
#include "pelgo_service/server.hpp"
#include "transfer/download_job.hpp"
#include "transfer/file_upload.hpp"
#include "transfer/video_upload.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace pelgo::transfer;

namespace {

// Progress events have no window to go to here.
class NoEvents final : public pelgo::EventSink {
 public:
  void emit_to(const std::string&, const std::string&, const json&) override {}
  void broadcast(const std::string&, const json&) override {}
};

// Times the whole callable on the steady clock, so a change of the system time can't distort the
// result. The presign and upload address requests that main makes inside its callables are timed
// too, on our side and the peer's.
double seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the peer in turn, `rounds` times each, and keeps the best time of each, so that
// noise from the shared machine hits both sides alike.
std::pair<double, double> best_times(int rounds, const std::function<void()>& ours,
                                     const std::function<void()>& peer) {
  // Larger than any real duration, so the first round replaces both.
  double best_ours = 1e300, best_peer = 1e300;
  for (int i = 0; i < rounds; ++i) {
    best_ours = std::min(best_ours, seconds(ours));
    best_peer = std::min(best_peer, seconds(peer));
  }
  return {best_ours, best_peer};
}

// Writes exactly `size` bytes by repeating one 1 MiB block of pseudo-random bytes. The same seed
// gives the same content, and a size of 0 leaves an empty file.
void write_file(const fs::path& path, std::uint64_t size, unsigned seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> buf(1 << 20);
  std::uint32_t x = seed;
  // Unsigned overflow is the modulus of this generator. The top byte is kept because the low bits
  // of such a generator repeat after short periods.
  for (auto& c : buf) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  // The last write is cut to what remains: a size of 2.5 MiB is written as 1, 1 and 0.5 MiB.
  for (std::uint64_t done = 0; done < size; done += buf.size())
    out.write(buf.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(buf.size(), size - done)));
}

// Blocks until the shell and the peer have ended, so their start-up counts in the peer's time. A
// failed peer ends the benchmark, since a transfer that broke off early would otherwise pass for a
// fast one.
void run_or_die(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "peer command failed: %s\n", command.c_str());
    std::exit(1);
  }
}

void report(const char* what, const char* peer, double bytes, double ours_s, double peer_s) {
  // The byte count cancels out of the ratio, so it can be taken from the times alone: 1024 MiB in
  // 2 s against 4 s is 512 against 256 MiB/s, ratio 2.00.
  const double mib = bytes / (1 << 20);
  std::printf("%-40s ours %8.1f MiB/s  %-34s %8.1f MiB/s  ratio %.2f\n", what, mib / ours_s, peer,
              mib / peer_s, peer_s / ours_s);
  // Shows each result at once, even through a pipe, while the next comparison is still running.
  std::fflush(stdout);
}

// The order of the members matters: the client's initializer starts the server and only then asks
// for its address, and the token is fetched through the client. Destruction runs the other way, so
// the client goes before the server.
struct Service {
  pelgo::service::Server server;
  httplib::Client client;
  std::string token;

  explicit Service(const fs::path& dir)
      : server([&] {
          pelgo::service::Options o;
          o.data_dir = dir;
          o.test_control = true;
          return o;
        }()),
        client((server.start(), server.base_url())) {
    auto r = client.Post("/__test/accounts", json{{"name", "Bench"}, {"email", "bench@example.test"}}.dump(),
                         "application/json");
    token = json::parse(r->body)["token"];
  }
  // An address is requested for one method and one key, which is why the download job asks for a
  // PUT address to seed an object and a GET address to read it.
  std::string presign(const std::string& method, const std::string& key) {
    auto r =
        client.Post("/__test/presign", json{{"method", method}, {"key", key}, {"expiresIn", 3600}}.dump(),
                    "application/json");
    return json::parse(r->body)["url"];
  }
  // `size` has to be the length of the file that will be sent, as the upload is created for that
  // length before any data moves.
  std::string tus_address(std::uint64_t size) {
    auto r = client.Post("/video/direct-upload", {{"Authorization", "Bearer " + token}},
                         json{{"size", size}}.dump(), "application/json");
    return json::parse(r->body)["tus_url"];
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t upload_mib = 1024, files = 200, file_mib = 5;
  int rounds = 2;
  // Arguments are taken in pairs: a last flag without a value is ignored, and an unknown flag is
  // skipped together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::uint64_t value = std::stoull(argv[i + 1]);
    if (flag == "--upload-mib")
      upload_mib = value;
    else if (flag == "--files")
      files = value;
    else if (flag == "--file-mib")
      file_mib = value;
    else if (flag == "--rounds")
      rounds = static_cast<int>(value);
  }
  pelgo::set_event_sink(std::make_shared<NoEvents>());
  // The process id keeps the directories of simultaneous runs apart.
  const fs::path work = fs::temp_directory_path() / ("pelgo-transfer-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  {
    // Lives in an inner block so that the server is gone before the directory holding its data is
    // removed.
    Service svc(work / "service");
    const fs::path big = work / "big.bin";
    const std::uint64_t big_size = upload_mib << 20;
    write_file(big, big_size, 1);

    // Whole-file PUT.
    auto [ours, peer] = best_times(
        rounds,
        [&] {
          // Presigned inside the timed call, as on the curl side, so both carry the same extra
          // request. Each side writes to its own key.
          UploadResult r = upload_file(
              upload_client(), {svc.presign("PUT", "bench/ours.bin"), big, "b", "application/octet-stream"});
          if (!r.success) std::fprintf(stderr, "upload_file failed: %s\n", r.error->c_str()), std::exit(1);
        },
        [&] {
          run_or_die("curl -sS -f -o /dev/null -T '" + big.string() +
                     "' -H 'Content-Type: application/octet-stream' '" +
                     svc.presign("PUT", "bench/peer.bin") + "'");
        });
    report("upload_file (PUT)", "curl -T", static_cast<double>(big_size), ours, peer);

    // Download job of many files, four at a time.
    std::vector<DownloadItem> items;
    const fs::path one = work / "one.bin";
    // One local file seeds every object; only the keys differ.
    write_file(one, file_mib << 20, 2);
    std::ofstream config(work / "curl.cfg");
    for (std::uint64_t i = 0; i < files; ++i) {
      const std::string key = "bench/files/f" + std::to_string(i) + ".jpg";
      UploadResult r = upload_file(upload_client(), {svc.presign("PUT", key), one, "f", "image/jpeg"});
      if (!r.success) std::fprintf(stderr, "seeding failed: %s\n", r.error->c_str()), std::exit(1);
      // Signed once, outside the timing, and used by both sides in all rounds.
      std::string get = svc.presign("GET", key);
      items.push_back({get, "f" + std::to_string(i) + ".jpg"});
      // curl pairs each output with a url by their order in the config.
      config << "url = \"" << get << "\"\noutput = \""
             << (work / "peer-out" / ("f" + std::to_string(i) + ".jpg")).string() << "\"\n";
    }
    // Flushes the list to disk before curl reads it.
    config.close();
    fs::create_directories(work / "peer-out");
    std::tie(ours, peer) = best_times(
        rounds,
        [&] {
          fs::remove_all(work / "ours-out");
          DownloadSummary s = download_files(download_client(), "bench", work / "ours-out", items);
          // report() assumes that all files were transferred, so a short count must not reach it.
          if (s.saved != files)
            std::fprintf(stderr, "download job saved %llu\n", (unsigned long long)s.saved), std::exit(1);
        },
        [&] {
          // -f turns an HTTP error into a nonzero exit status, which run_or_die needs to notice
          // it.
          run_or_die("curl -sS -f --no-progress-meter --parallel --parallel-max 4 -K '" +
                     (work / "curl.cfg").string() + "'");
        });
    const std::string job_label =
        "download_files (" + std::to_string(files) + " x " + std::to_string(file_mib) + " MiB)";
    report(job_label.c_str(), "curl --parallel --parallel-max 4",
           static_cast<double>(files * (file_mib << 20)), ours, peer);

    // tus: both clients start from a fresh upload address of the same endpoint.
    std::tie(ours, peer) = best_times(
        rounds,
        [&] {
          UploadResult r = upload_video_tus({svc.tus_address(big_size), big, "v"});
          if (!r.success)
            std::fprintf(stderr, "upload_video_tus failed: %s\n", r.error->c_str()), std::exit(1);
        },
        [&] {
          // PELGO_TUS_PEER_DIR has to be a string macro set by the build. The script receives the
          // file path first, then the upload address.
          run_or_die(std::string("node '") + PELGO_TUS_PEER_DIR + "/tus_peer.mjs' '" + big.string() + "' '" +
                     svc.tus_address(big_size) + "'");
        });
    report("upload_video_tus (50 MiB chunks)", "tus-js-client", static_cast<double>(big_size), ours, peer);
  }
  fs::remove_all(work);
  return 0;
}
