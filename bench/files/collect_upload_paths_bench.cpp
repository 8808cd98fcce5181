// Times collect_upload_paths on a generated tree of 100,000 files in nested folders and
// compares it with `find DIR -type f` on the same tree in the same run (warm caches, median
// of several runs). find answers from the folder listings alone, while every candidate file
// here costs one metadata query for its size, so `find DIR -type f -printf '%s %p\n'`, which
// queries every file too, is timed as a second peer. Usage: files_collect_bench [files] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/upload_paths.hpp"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// 10 x 10 top folders, each with leaf folders of 100 files; names mix uploadable,
// hidden and other files the way a photographer's card dump does.
std::size_t make_tree(const fs::path& root, std::size_t files) {
  const char* kinds[] = {"IMG_%05zu.CR3", "IMG_%05zu.JPG",  "DSC%05zu.nef",   "clip%05zu.mp4",
                         "IMG_%05zu.xmp", ".IMG_%05zu.jpg", "notes%05zu.txt", "P%05zu.dng"};
  std::size_t made = 0;
  for (std::size_t folder = 0; made < files; ++folder) {
    fs::path dir = root / ("day" + std::to_string(folder / 100)) /
                   ("card" + std::to_string(folder / 10 % 10)) / ("batch" + std::to_string(folder % 10));
    fs::create_directories(dir);
    for (int i = 0; i < 100 && made < files; ++i, ++made) {
      char name[64];
      std::snprintf(name, sizeof name, kinds[made % 8], made);
      int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return made;
      if (::write(fd, name, made % 64) < 0) {
      }
      ::close(fd);
    }
  }
  return made;
}

double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void run_find(const std::string& dir, std::vector<std::string> extra) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"find", dir, "-type", "f"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string tmpl = (fs::temp_directory_path() / "pelgo-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  fs::path root = tmpl;

  auto gen_start = std::chrono::steady_clock::now();
  std::size_t made = make_tree(root, files);
  double gen_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - gen_start).count();
  std::printf("tree: %zu files in %s (generated in %.1f s)\n", made, root.c_str(), gen_s);

  std::size_t listed = 0;
  auto ours = [&] { listed = pelgo::files::collect_upload_paths({root.string()}).size(); };
  auto peer = [&] { run_find(root.string(), {}); };
  auto sized_peer = [&] { run_find(root.string(), {"-printf", "%s %p\n"}); };
  ours();  // warm the caches for all
  peer();
  sized_peer();
  double ours_ms = median_ms(runs, ours);
  double peer_ms = median_ms(runs, peer);
  double sized_ms = median_ms(runs, sized_peer);
  std::printf("collect_upload_paths:               %7.1f ms (%zu entries, median of %d)\n", ours_ms, listed,
              runs);
  std::printf("find DIR -type f:                   %7.1f ms\n", peer_ms);
  std::printf("find DIR -type f -printf '%%s %%p\\n': %7.1f ms\n", sized_ms);
  std::printf("ratio collect_upload_paths / find -type f: %.2f\n", ours_ms / peer_ms);
  std::printf("ratio collect_upload_paths / find -type f -printf sizes: %.2f\n", ours_ms / sized_ms);

  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
