/*
 * Implements the export commands: each reads its arguments, runs the image work through a task
 * runner and answers with JSON. The three that write files share one path: take a permit, run the
 * work under a time limit, let take unwrap the outcome, then write the result into the export
 * folder. Failures are rethrown as CommandError with texts specific to the command, which the
 * registry passes on to the caller. The two video commands check their arguments and then answer
 * with a fixed error.
 */
#include "export/commands.hpp"

#include <cstdio>

#include "core/export_folder.hpp"
#include "export/export_limiter.hpp"
#include "media/export_routines.hpp"
#include "media/metadata.hpp"
#include "export/temp_files.hpp"
#include "media/timed_task.hpp"
#include "media/watermark.hpp"

namespace pelgo::media {

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }
const char* flag(bool b) { return b ? "true" : "false"; }

ExportLimiter::Permit acquire_permit() {
  try {
    return export_limiter().acquire();
  } catch (const std::exception& e) {
    // Rethrown as CommandError so that the registry returns the text without logging an unexpected
    // failure.
    throw CommandError(std::string("Compression lock error: ") + e.what());
  }
}

// Messages of one export command for the outcomes of its worker.
struct ExportTexts {
  const char* timed_out;  // "… timed out for "
  const char* panicked;   // "… task panicked for "
  const char* failed;     // "… failed for ", or nullptr when the routine's text stands alone
};

// Moves the value out of a finished outcome or throws the CommandError matching how the work
// ended. The outcome is consumed, so it must not be read afterwards. For path "a.jpg", a timeout
// in compress_to_temp reads "Compression timed out for 'a.jpg'".
template <class T>
T take(TimedOutcome<T>&& out, const std::string& path, const ExportTexts& texts) {
  switch (out.end) {
    case TimedOutcome<T>::End::Done:
      return std::move(*out.value);
    case TimedOutcome<T>::End::TimedOut:
      throw CommandError(texts.timed_out + quoted(path));
    case TimedOutcome<T>::End::Panicked:
      throw CommandError(texts.panicked + quoted(path) + ": " + out.message);
    case TimedOutcome<T>::End::Failed:
      // With failed set to nullptr, the routine's message goes out unchanged, without path or
      // prefix.
      throw CommandError(texts.failed ? texts.failed + quoted(path) + ": " + out.message : out.message);
  }
  // Reached only if end holds none of the four listed values; without it the function could run
  // off its end without returning.
  throw CommandError("unreachable");
}

// The size is that of the encoded bytes, not of the original file. The original path goes back as
// the caller gave it.
Json export_result(const std::filesystem::path& temp, std::size_t size, const std::string& original) {
  return Json{{"temp_path", temp.string()}, {"size", std::uint64_t(size)}, {"original_path", original}};
}

Json compress_to_temp(const Args& args, const CallContext&) {
  // The arguments are read before the permit is taken, so a call with a missing or mistyped one
  // fails without waiting for it.
  const auto path = args.get<std::string>("filePath");
  const auto max_width = args.get<std::uint32_t>("maxWidth");
  const auto quality = args.get<std::uint8_t>("quality");
  // An absent or null studio name becomes an empty string, while a value that is not a string is
  // still an error.
  const auto studio = args.opt<std::string>("studioName").value_or("");
  const bool watermark = args.get<bool>("watermark");
  const bool show_logo = args.get<bool>("showLogo");
  std::fprintf(stderr,
               "[compress_to_temp] file_path=%s, max_width=%u, quality=%u, watermark=%s, show_logo=%s\n",
               path.c_str(), max_width, unsigned(quality), flag(watermark), flag(show_logo));

  // The permit is a local that lives until the function returns or throws, so it also covers
  // writing the file.
  auto permit = acquire_permit();
  // Stays empty when the watermark is off; export_photo then receives no label, whatever the
  // studio name was.
  std::optional<std::string> label;
  if (watermark) label = watermark_label(studio);
  // The lambda captures copies, so the work does not refer to this function's local variables.
  auto jpeg =
      take(run_with_time_limit<EncodedJpeg>(
               [=] { return export_photo(path, max_width, quality, label, show_logo); }),
           path, {"Compression timed out for ", "Compression task panicked for ", "Compression failed for "});
  std::fprintf(stderr, "[compress_to_temp] Compressed '%s' to %ux%u, %zu bytes\n", path.c_str(), jpeg.width,
               jpeg.height, jpeg.bytes.size());

  // A stem "a" and the number 17 give "a_17.jpg". The number separates repeated exports of the
  // same photo.
  const auto temp = ensure_export_dir() / (file_stem(path) + "_" + std::to_string(unique_millis()) + ".jpg");
  // write_new_file refuses an existing name, so a clash ends in this error instead of replacing an
  // earlier export.
  if (auto err = export_folder::write_new_file(temp, jpeg.bytes); !err.empty())
    throw CommandError("Failed to write temp file " + quoted(temp.string()) + ": " + err);
  return export_result(temp, jpeg.bytes.size(), path);
}

Json compress_proof_to_temp(const Args& args, const CallContext&) {
  const auto path = args.get<std::string>("filePath");
  std::fprintf(stderr, "[compress_proof_to_temp] file_path=%s\n", path.c_str());
  auto permit = acquire_permit();
  auto jpeg = take(run_with_time_limit<EncodedJpeg>([=] { return make_proof(path); }), path,
                   {"Proof compression timed out for ", "Proof compression task panicked for ",
                    "Proof compression failed for "});
  std::fprintf(stderr, "[compress_proof_to_temp] '%s' \u2192 %ux%u, %zu bytes\n", path.c_str(), jpeg.width,
               jpeg.height, jpeg.bytes.size());
  // The "_proof_" part keeps proofs apart from the files of compress_to_temp, which use the same
  // folder.
  const auto temp =
      ensure_export_dir() / (file_stem(path) + "_proof_" + std::to_string(unique_millis()) + ".jpg");
  if (auto err = export_folder::write_new_file(temp, jpeg.bytes); !err.empty())
    throw CommandError("Failed to write proof temp " + quoted(temp.string()) + ": " + err);
  return export_result(temp, jpeg.bytes.size(), path);
}

// Produces several files from one photo under a single permit and a single time limit; the limit
// covers generating the renditions, not writing them.
Json make_renditions_to_temp(const Args& args, const CallContext&) {
  const auto path = args.get<std::string>("filePath");
  auto permit = acquire_permit();
  auto renditions =
      take(run_with_time_limit<std::vector<Rendition>>([=] { return make_renditions(path); }), path,
           {"Rendition generation timed out for ", "Rendition task panicked for ", nullptr});
  const auto dir = ensure_export_dir();
  // Built once, so all files of one call share the number and differ only by rendition name:
  // "a_17_r-" and a rendition named "x" give "a_17_r-x.jpg".
  const std::string prefix = file_stem(path) + "_" + std::to_string(unique_millis()) + "_r-";
  Json out = Json::array();
  for (const Rendition& r : renditions) {
    const auto temp = dir / (prefix + r.name + ".jpg");
    // The first failed write ends the command, so the caller receives either the complete list or
    // an error.
    if (auto err = export_folder::write_new_file(temp, r.jpeg); !err.empty())
      throw CommandError("Failed to write rendition temp " + quoted(temp.string()) + ": " + err);
    out.push_back({{"name", r.name}, {"temp_path", temp.string()}, {"size", std::uint64_t(r.jpeg.size())}});
  }
  return out;
}

Json read_image_metadata_cmd(const Args& args, const CallContext&) {
  const auto path = args.get<std::string>("filePath");
  // Runs without a time limit and takes no export permit, so metadata reads do not queue behind
  // exports.
  auto out = run_blocking_untimed<ImageMetadata>([=] {
    try {
      return read_image_metadata(path);
    } catch (const MediaError& e) {
      // The path is added inside the task, because the Failed branch below passes the message on
      // as it stands.
      throw MediaError("Failed to open image " + quoted(path) + ": " + e.what());
    }
  });
  if (out.end == TimedOutcome<ImageMetadata>::End::Failed) throw CommandError(out.message);
  // Must come before out.value is dereferenced, as only a Done outcome is taken to hold a value.
  if (out.end != TimedOutcome<ImageMetadata>::End::Done)
    throw CommandError("Metadata task panicked: " + out.message);
  const ImageMetadata& m = *out.value;
  return Json{{"width", m.width},
              {"height", m.height},
              {"orientation", m.orientation},
              {"captured_at", m.captured_at ? Json(*m.captured_at) : Json(nullptr)},
              {"camera_id", m.camera_id ? Json(*m.camera_id) : Json(nullptr)}};
}

// Posters and Quick Look thumbnails need a frame source this platform does not have; both
// answer with their fixed error without touching the file.
Json fixed_video_error(const char* message, const char* died) {
  // The error is thrown inside a task so that it takes the same route as a real media failure: a
  // Failed outcome yields the fixed message, any other end yields the died prefix and the
  // outcome's message.
  auto out = run_blocking_untimed<int>([=]() -> int { throw MediaError(message); });
  if (out.end == TimedOutcome<int>::End::Failed) throw CommandError(out.message);
  throw CommandError(died + out.message);
}

}  // namespace

// Call once per registry, as add throws on a name that is already there.
void register_commands(Registry& registry) {
  registry.add("compress_to_temp", compress_to_temp);
  registry.add("compress_proof_to_temp", compress_proof_to_temp);
  registry.add("make_renditions_to_temp", make_renditions_to_temp);
  registry.add("read_image_metadata_cmd", read_image_metadata_cmd);
  registry.add("generate_video_poster", [](const Args& args, const CallContext&) {
    (void)args.get<std::string>("filePath");
    (void)args.opt<std::string>("watermarkLabel");
    // The arguments are converted first, so a missing filePath or a watermarkLabel of the wrong
    // type is reported instead of the platform error.
    return fixed_video_error("Video poster generation is only available on macOS", "Poster task failed: ");
  });
  registry.add("video_thumbnail", [](const Args& args, const CallContext&) {
    (void)args.get<std::string>("filePath");
    return fixed_video_error("Quick Look thumbnails are only available on macOS", "Thumbnail task failed: ");
  });
}

}  // namespace pelgo::media
