/*
 * Turns a hub subscription into a chunked response: the server library calls the provider
 * repeatedly, and each call writes the greeting, the waiting frames or a keep-alive, or ends the
 * stream.
 */
#include "sse/event_stream.hpp"

#include "http/request_pool.hpp"

namespace pelgo::service {

void open_event_stream(Call& call, EventHub& hub, const std::string& user_id,
                       std::chrono::milliseconds keepalive) {
  // Subscribing comes first, so a refused stream gets its 429 before the thread leaves the pool.
  auto sub = hub.subscribe(user_id);
  if (!sub) throw HttpError(429, "Too many open notification streams");
  // The stream holds this thread for as long as it is open.
  RequestPool::leave_current();
  call.res.status = 200;
  call.res.set_header("Cache-Control", "no-cache");
  call.res.set_header("X-Accel-Buffering", "no");
  // Both callbacks share ownership of sub, and the last one gives the user's slot back when the
  // response is over.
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
          // This write also reveals a client that has gone: a failed write returns false, which
          // ends the stream.
          return sink.write(ping.data(), ping.size());
        }
        for (const auto& f : frames)
          if (!sink.write(f.data(), f.size())) return false;
        return true;
      },
      [&hub, sub](bool) { hub.unsubscribe(sub); });
}

}  // namespace pelgo::service
