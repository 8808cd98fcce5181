/*
 * Binds the transfer commands to the registry: each handler reads its arguments by name, calls a
 * transfer function and turns the result into JSON. The handlers keep no state of their own.
 * Downloads and their cancellation meet only through the job id in cancelled_jobs, which
 * cancel_download marks and the running job looks up.
 */
#include "transfer/commands.hpp"

#include "core/paths.hpp"
#include "transfer/cancelled_jobs.hpp"
#include "transfer/download_job.hpp"
#include "transfer/fetch.hpp"
#include "transfer/file_upload.hpp"
#include "transfer/media_cache.hpp"
#include "transfer/video_upload.hpp"

namespace pelgo::transfer {
namespace {

PutRequest put_request(const Args& args) {
  return {args.get<std::string>("url"), args.get<std::string>("filePath"), args.get<std::string>("fileId"),
          args.get<std::string>("contentType")};
}

VideoUpload video_upload(const Args& args) {
  return {args.get<std::string>("url"), args.get<std::string>("filePath"), args.get<std::string>("fileId")};
}

// Reads a list argument of objects, naming the command and field when one is malformed.
template <class T, class Read>
std::vector<T> object_list(const Args& args, const char* key, Read read) {
  Json list = args.get<Json>(key);
  if (!list.is_array())
    throw CommandError("invalid args `" + std::string(key) + "` for command `" + args.command() +
                       "`: expected a sequence");
  std::vector<T> out;
  // The first malformed entry throws, so a bad list is refused as a whole before any of its items
  // is transferred.
  for (const Json& entry : list) {
    // The read callback gets this checked lookup instead of the entry itself. contains() has to
    // come before entry[name], because operator[] on a const object requires the key to exist. For
    // download_files, an items list of [{"url": "u"}] passes for url and then throws, naming the
    // field file_name.
    auto field = [&](const char* name) {
      if (!entry.is_object() || !entry.contains(name) || !entry[name].is_string())
        throw CommandError("invalid args `" + std::string(key) + "` for command `" + args.command() +
                           "`: expected a string field `" + name + "` in every entry");
      return entry[name].get<std::string>();
    };
    out.push_back(read(field));
  }
  return out;
}

// Rewords a failure to find the data folder as a CommandError, the same type that malformed lists
// throw.
std::filesystem::path cache_root() {
  try {
    return paths::data_dir();
  } catch (const std::exception& e) {
    throw CommandError(std::string("Cache dir unavailable: ") + e.what());
  }
}

}  // namespace

void register_commands(Registry& registry) {
  registry.add("upload_file", [](const Args& args, const CallContext&) {
    return to_json(upload_file(upload_client(), put_request(args)), false);
  });
  registry.add("upload_file_part", [](const Args& args, const CallContext&) {
    return to_json(upload_file_part(upload_client(), put_request(args), args.get<std::uint64_t>("offset"),
                                    args.get<std::uint64_t>("length")),
                   true);
  });
  registry.add("upload_video_tus", [](const Args& args, const CallContext&) {
    return to_json(upload_video_tus(video_upload(args)), false);
  });
  registry.add("upload_video_simple", [](const Args& args, const CallContext&) {
    return to_json(upload_video_simple(video_upload(args), args.get<std::string>("contentType")), false);
  });
  registry.add("download_files", [](const Args& args, const CallContext&) {
    // Braced initializers are evaluated left to right, so an entry lacking both fields is reported
    // for its url.
    auto items = object_list<DownloadItem>(args, "items", [](auto field) {
      return DownloadItem{field("url"), field("file_name")};
    });
    // Returns only when the whole job has ended, so cancel_download has to run on another thread
    // to have an effect.
    DownloadSummary summary = download_files(download_client(), args.get<std::string>("jobId"),
                                             args.get<std::string>("destDir"), items);
    return Json{{"saved", summary.saved}, {"failed", summary.failed}, {"cancelled", summary.cancelled}};
  });
  registry.add("cancel_download", [](const Args& args, const CallContext&) {
    // Only marks the id and doesn't wait for the job. An id marked before its job starts cancels
    // that job's items from the outset.
    cancelled_jobs::insert(args.get<std::string>("jobId"));
    return Json(nullptr);
  });
  registry.add("fetch_http_bytes", [](const Args& args, const CallContext&) {
    std::string body = fetch_bytes(args.get<std::string>("url"));
    return bytes_to_json(std::vector<std::uint8_t>(body.begin(), body.end()));
  });
  registry.add("cache_album_images", [](const Args& args, const CallContext&) {
    auto items = object_list<CacheImageItem>(args, "items", [](auto field) {
      return CacheImageItem{field("url"), field("cache_key"), field("storage_key")};
    });
    // Starts as an array so that an empty item list gives [] and not null.
    Json out = Json::array();
    for (const auto& r : cache_album_images(cache_root(), items))
      out.push_back({{"storage_key", r.storage_key}, {"path", r.path}, {"reused", r.reused}});
    return out;
  });
  registry.add("cache_remote_media", [](const Args& args, const CallContext&) {
    return Json(cache_remote_media(cache_root(), args.get<std::string>("url")).string());
  });
  registry.add("extract_gallery_music_audio", [](const Args& args, const CallContext&) {
    return Json(extract_gallery_music_audio(cache_root(), args.get<std::string>("url")).string());
  });
}

}  // namespace pelgo::transfer
