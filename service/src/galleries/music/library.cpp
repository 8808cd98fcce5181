/*
 * Scans a folder once, on the first request for tracks, into a list that find and search then read
 * from memory. Each file passes through read_track, which chooses by extension, checks the content
 * and returns nothing for a file it cannot take; such a file is reported and skipped. Files added
 * after the scan are not seen by the same object.
 */
#include "galleries/music/library.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>

#include "galleries/music/seed_tracks.hpp"
#include "galleries/music/vorbis_file.hpp"

namespace pelgo::service::music {
namespace {

std::string lower(std::string s) {
  // Takes unsigned char because std::tolower is undefined for negative values, which plain char
  // can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Each run of other characters becomes one "-", and none is kept at either end: "My Song (2).ogg"
// gives "my-song-2". A name without plain letters or digits gives "track".
std::string track_id(const std::filesystem::path& file) {
  std::string id;
  for (char c : lower(file.stem().string())) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain)
      id += c;
    else if (!id.empty() && id.back() != '-')
      id += '-';
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "track" : id.substr(0, 80);
}

std::vector<std::string> split_moods(const std::string& text) {
  std::vector<std::string> moods;
  std::string current;
  // The added comma ends the last mood as well. Blank parts are dropped, so "calm, ,warm " gives
  // "calm" and "warm".
  for (char c : text + ",") {
    if (c != ',') {
      current += c;
      continue;
    }
    auto b = current.find_first_not_of(' '), e = current.find_last_not_of(' ');
    if (b != std::string::npos) moods.push_back(current.substr(b, e - b + 1));
    current.clear();
  }
  return moods;
}

// An ID3v2 tag or an MPEG audio frame sync at the start.
bool looks_like_mp3(const std::filesystem::path& file) {
  unsigned char head[3] = {};
  std::ifstream is(file, std::ios::binary);
  is.read(reinterpret_cast<char*>(head), sizeof head);
  if (is.gcount() < 3) return false;
  return (head[0] == 'I' && head[1] == 'D' && head[2] == '3') ||
         (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
}

std::optional<LibraryTrack> read_track(const std::filesystem::path& file) {
  const std::string ext = lower(file.extension().string());
  LibraryTrack t{track_id(file), file.stem().string(), "", {}, 0, file, ""};
  if (ext == ".ogg" || ext == ".oga") {
    auto info = read_vorbis(file);
    if (!info) return std::nullopt;
    t.duration = info->duration_seconds;
    t.content_type = "audio/ogg";
    // An empty or missing TITLE leaves the file's stem as the name.
    if (auto it = info->comments.find("TITLE"); it != info->comments.end() && !it->second.empty())
      t.name = it->second;
    if (auto it = info->comments.find("ARTIST"); it != info->comments.end()) t.artist = it->second;
    if (auto it = info->comments.find("MOOD"); it != info->comments.end()) t.moods = split_moods(it->second);
    return t;
  }
  if (ext == ".mp3" && looks_like_mp3(file)) {
    t.content_type = "audio/mpeg";
    return t;
  }
  return std::nullopt;
}

// Lowers only the haystack, so the needle must already be in lower case.
bool contains(const std::string& haystack, const std::string& needle) {
  return lower(haystack).find(needle) != std::string::npos;
}

}  // namespace

void MusicLibrary::load() {
  // Must come before the scan, so that the seed tracks are found by it.
  write_seed_tracks(folder_);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
      files.push_back(entry.path());
  // Directory order is unspecified. Sorting keeps the counters below the same from run to run
  // while the files stay the same.
  std::sort(files.begin(), files.end());
  std::set<std::string> ids;
  for (const auto& file : files) {
    auto track = read_track(file);
    if (!track) {
      std::fprintf(stderr, "[music] skipping %s: not a readable Ogg Vorbis or MP3 file\n",
                   file.filename().c_str());
      continue;
    }
    // Two files of one name ("song.ogg", "song.mp3") keep apart by a counter.
    const std::string base = track->id;
    // "song.mp3" sorts first and keeps "song", and "song.ogg" becomes "song-2"; the loop goes on
    // until an id is free.
    for (int n = 2; ids.count(track->id) != 0; ++n) track->id = base + "-" + std::to_string(n);
    ids.insert(track->id);
    tracks_.push_back(std::move(*track));
  }
}

const std::vector<LibraryTrack>& MusicLibrary::tracks() {
  // Simultaneous first callers wait here until one of them has finished loading.
  std::call_once(loaded_, [this] { load(); });
  return tracks_;
}

std::optional<LibraryTrack> MusicLibrary::find(const std::string& id) {
  for (const auto& t : tracks())
    if (t.id == id) return t;
  return std::nullopt;
}

SearchPage MusicLibrary::search(const std::string& q, std::size_t skip, std::size_t limit) {
  const std::string needle = lower(q);
  SearchPage page;
  for (const auto& t : tracks()) {
    bool match =
        needle.empty() || contains(t.name, needle) || contains(t.artist, needle) ||
        std::any_of(t.moods.begin(), t.moods.end(), [&](const auto& m) { return contains(m, needle); });
    if (!match) continue;
    // total still holds the number of earlier matches here, so skip 2 starts with the third match.
    // Counting goes on after the page is full, to give the total.
    if (page.total >= skip && page.tracks.size() < limit) page.tracks.push_back(t);
    ++page.total;
  }
  return page;
}

}  // namespace pelgo::service::music
