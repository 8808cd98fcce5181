#include "sse/event_stream.hpp"

namespace pelgo::service {

void open_event_stream(Call& call, EventHub& hub, const std::string& user_id, std::chrono::milliseconds keepalive) {
  auto sub = hub.subscribe(user_id);
  call.res.status = 200;
  call.res.set_header("Cache-Control", "no-cache");
  call.res.set_header("X-Accel-Buffering", "no");
  call.res.set_chunked_content_provider(
      "text/event-stream",
      [sub, keepalive, opened = false](std::size_t, httplib::DataSink& sink) mutable {
        if (!opened) {
          opened = true;
          static const std::string hello = ": connected\nretry: 4000\n\n";
          return sink.write(hello.data(), hello.size());
        }
        bool closed = false;
        auto frames = sub->wait(keepalive, closed);
        if (closed) {
          sink.done();
          return true;
        }
        if (frames.empty()) {
          static const std::string ping = ": keep-alive\n\n";
          return sink.write(ping.data(), ping.size());
        }
        for (const auto& f : frames)
          if (!sink.write(f.data(), f.size())) return false;
        return true;
      },
      [&hub, sub](bool) { hub.unsubscribe(sub); });
}

}  // namespace pelgo::service
