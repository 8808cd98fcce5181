// Times the two heavy export commands on a generated 24-megapixel JPEG and compares them with
// vipsthumbnail and ImageMagick's convert doing the same sizes and qualities. Every candidate
// runs as a child process so that its wall time and peak RSS are measured the same way.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/registry.hpp"
#include "media/codecs.hpp"
#include "export/commands.hpp"

namespace fs = std::filesystem;
using pelgo::Json;

namespace {

// The cost of one child or, from median_of, the middle time of several runs paired with their
// highest memory use.
struct Sample {
  double seconds;
  // Linux reports ru_maxrss in KiB, which report divides by 1024 to print MiB.
  long peak_kib;
};

// Runs argv (or a shell line) in a child; wall time and the child's peak resident size.
Sample run_child(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    // execvp takes non-const pointers but does not write through them. The strings belong to argv,
    // which stays alive until the exec replaces the process.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    execvp(args[0], args.data());
    // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers copied
    // from the parent, which would otherwise print pending output twice; 127 makes the parent see
    // a failed run.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage for children would keep the largest
  // peak of all children so far. For a shell line the peak is that of its largest process, not a
  // sum.
  wait4(pid, &status, 0, &usage);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One failure ends the whole benchmark, because a child that stops early would look fast and
  // pull the median down.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "[media_bench] failed: %s\n", argv[0].c_str());
    std::exit(1);
  }
  return {secs, usage.ru_maxrss};
}

// Needs at least one run, which main ensures. Sorting by time puts the median at index 2 for five
// runs; with four it is also index 2, the upper of the middle pair. The peak is taken over all
// runs, so it may come from a different run than the time.
Sample median_of(int runs, const std::vector<std::string>& argv) {
  std::vector<Sample> s;
  for (int i = 0; i < runs; ++i) s.push_back(run_child(argv));
  std::sort(s.begin(), s.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
  long peak = 0;
  for (auto& x : s) peak = std::max(peak, x.peak_kib);
  return {s[s.size() / 2].seconds, peak};
}

// A photo-like 6000 x 4000 picture: smooth gradients with fine noise, JPEG quality 92.
void make_source(const fs::path& path) {
  pelgo::media::Image img = pelgo::media::Image::blank(6000, 4000, 3);
  // A fixed seed repeats the same noise, so separate benchmark runs work on the same picture.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      std::uint8_t* p = img.row(y) + x * 3;
      // Scales 0..5999 onto 0..255, so x = 3000 gives 127. The clamp comes before the narrowing
      // because noise of -12 at x = 0 would otherwise wrap round to 244.
      p[0] = std::uint8_t(std::clamp(int(x * 255 / 5999) + noise(rng), 0, 255));
      p[1] = std::uint8_t(std::clamp(int(y * 255 / 3999) + noise(rng), 0, 255));
      // A checkerboard of 40-pixel squares alternating between 60 and 180, which adds hard edges
      // to the smooth red and green gradients.
      p[2] = std::uint8_t(std::clamp(int(((x / 40 + y / 40) % 2) * 120 + 60) + noise(rng), 0, 255));
    }
  auto jpeg = pelgo::media::encode_jpeg(img, 92);
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // size is read or a child opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
}

// Child mode: one command through the registry, as the host runs it.
int run_command(const std::string& which, const std::string& src) {
  pelgo::Registry registry;
  pelgo::media::register_commands(registry);
  // Any name other than "renditions" runs the compress command, and only the exact name "compress"
  // turns the watermark and logo on.
  const bool marked = which == "compress";
  Json args = which == "renditions"
                  ? Json{{"filePath", src}}
                  : Json{{"filePath", src},     {"maxWidth", 2400},   {"quality", 97},
                         {"watermark", marked}, {"showLogo", marked}, {"studioName", "Bench Studio"}};
  auto out = registry.call(which == "renditions" ? "make_renditions_to_temp" : "compress_to_temp", args, {});
  if (!out.ok) {
    // Seen only when child mode is started by hand, since run_child sends stderr to /dev/null; the
    // benchmark itself goes by the exit code.
    std::fprintf(stderr, "%s\n", out.error().c_str());
    return 1;
  }
  return 0;
}

using Rows = std::vector<std::pair<std::string, Sample>>;

void report(const char* task, const Rows& ours, const Rows& peers) {
  std::printf("\n%s\n", task);
  for (const Rows* rows : {&ours, &peers})
    for (const auto& [name, s] : *rows)
      std::printf("  %-28s %8.3f s  %8.1f MiB peak RSS\n", name.c_str(), s.seconds, s.peak_kib / 1024.0);
  // Pairs each of our rows with each peer, so the export task prints four ratios and the
  // renditions task two. A ratio below 1 means ours used less. The cast keeps the memory ratio
  // from being an integer division.
  for (const auto& [mine, m] : ours)
    for (const auto& [peer, p] : peers)
      std::printf("  %s / %s: time ratio %.2f, memory ratio %.2f\n", mine.c_str(), peer.c_str(),
                  m.seconds / p.seconds, double(m.peak_kib) / p.peak_kib);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the run count is read, because atoi would turn "--child" into 0 and the child
  // would start a benchmark of its own.
  if (argc == 4 && std::string(argv[1]) == "--child") return run_command(argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const fs::path work = fs::temp_directory_path() / ("pelgo-media-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  ::setenv("TMPDIR", work.c_str(), 1);  // the exports write into work/pelgo_uploads
  const std::string src = (work / "source.jpg").string();
  make_source(src);
  // The link holds the full path of the running binary, so the children start correctly however
  // this program was called.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // A prefix rather than a file: each peer adds its own suffix, so their outputs do not overwrite
  // one another.
  const std::string out = (work / "peer").string();
  std::printf("source: 6000x4000 JPEG, %.1f MiB; median of %d runs; peak RSS is the largest seen\n",
              fs::file_size(src) / 1048576.0, runs);

  // The peers draw no watermark, so pelgo is measured with and without it.
  report("export: 2400 wide, quality 97",
         {{"pelgo (watermark and logo)", median_of(runs, {self, "--child", "compress", src})},
          {"pelgo (no watermark)", median_of(runs, {self, "--child", "compress-plain", src})}},
         {{"vipsthumbnail",
           median_of(runs, {"vipsthumbnail", src, "--size", "2400x", "-o", out + "-v.jpg[Q=97]"})},
          {"convert", median_of(runs, {"/usr/bin/convert", src, "-resize", "2400x", "-quality", "97",
                                       out + "-m.jpg"})}});

  // The same chain: each size from the previous one, at the rendition qualities.
  const std::string vips_chain = "vipsthumbnail " + src + " --size 1600x1600 -o " + out +
                                 "-1.jpg[Q=90] && vipsthumbnail " + out + "-1.jpg --size 900x900 -o " + out +
                                 "-2.jpg[Q=78] && vipsthumbnail " + out + "-2.jpg --size 800x800 -o " + out +
                                 "-3.jpg[Q=85] && vipsthumbnail " + out + "-3.jpg --size 520x520 -o " + out +
                                 "-4.jpg[Q=72]";
  // The shell line starts four vipsthumbnail processes, so its time includes four start-ups and
  // each step decodes the JPEG written before it. convert stays in one process, where -write saves
  // a copy and the next resize goes on from the pixels in memory.
  report("renditions: 1600/900/800/520 long edge, chained",
         {{"pelgo", median_of(runs, {self, "--child", "renditions", src})}},
         {{"vipsthumbnail", median_of(runs, {"sh", "-c", vips_chain})},
          {"convert", median_of(runs, {"/usr/bin/convert", src,
                                       "-resize",          "1600x1600",
                                       "-quality",         "90",
                                       "-write",           out + "-m1.jpg",
                                       "-resize",          "900x900",
                                       "-quality",         "78",
                                       "-write",           out + "-m2.jpg",
                                       "-resize",          "800x800",
                                       "-quality",         "85",
                                       "-write",           out + "-m3.jpg",
                                       "-resize",          "520x520",
                                       "-quality",         "72",
                                       out + "-m4.jpg"})}});
  // Takes the exports along too, as TMPDIR pointed the children into this folder.
  fs::remove_all(work);
  return 0;
}
