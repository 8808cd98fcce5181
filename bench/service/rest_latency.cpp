// REST latency of the studio service under a fixed concurrent load on loopback:
// GET "/me" and GET "/notifications" (40 of 200 stored), each from 8 clients with
// keep-alive connections, closed loop. Peer, measured in the same run: a bare
// cpp-httplib server answering a fixed JSON body of the same size (the HTTP floor under
// our routing, token check and SQLite).
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "pelgo_service/server.hpp"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
// With eight clients this makes 12,000 samples per measurement.
constexpr int kRequestsPerClient = 1500;

struct Stats {
  double p50_us, p99_us, per_second;
};

// Each client sends its next request only after the last answer, so at most eight are in flight
// and a slower server also receives fewer requests per second.
Stats measure(int port, const std::string& path, const std::string& token) {
  // Each thread appends only to its own inner vector and the outer one keeps its size, so no lock
  // is needed.
  std::vector<std::vector<double>> samples(kClients);
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t) {
    // t is captured by value because the loop changes it while the threads are starting.
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      // Without this, Nagle's algorithm could hold back small packets and its delay would show up
      // as server latency.
      c.set_tcp_nodelay(true);
      httplib::Headers h{{"Authorization", "Bearer " + token}};
      for (int i = 0; i < kRequestsPerClient; ++i) {
        auto t0 = Clock::now();
        auto r = c.Get(path, h);
        auto t1 = Clock::now();
        if (!r || r->status != 200) {
          std::fprintf(stderr, "[bench] %s failed\n", path.c_str());
          std::exit(1);
        }
        samples[t].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      }
    });
  }
  // The join comes before the clock is read and the samples are merged, so the time covers all
  // requests and nobody is still writing.
  for (auto& th : threads) th.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  // Takes the sample at the truncated index without interpolation: of 12,000 sorted samples, p50
  // is index 5999 and p99 is index 11879.
  auto at = [&](double q) { return all[static_cast<std::size_t>(q * (all.size() - 1))]; };
  return {at(0.50), at(0.99), all.size() / seconds};
}

// A peer row is passed as its own peer and so prints ratios of 1.00x.
void report(const char* name, const Stats& s, const Stats& peer) {
  std::printf("%-28s p50 %8.1f us  p99 %8.1f us  %8.0f req/s   ratio to peer: p50 %.2fx, p99 %.2fx\n", name,
              s.p50_us, s.p99_us, s.per_second, s.p50_us / peer.p50_us, s.p99_us / peer.p99_us);
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelgo-bench-service-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::path dir = tmpl;
  int rc = 0;
  {
    pelgo::service::Options o;
    o.data_dir = dir;
    o.test_control = true;
    pelgo::service::Server service(o);
    service.start();
    httplib::Client c("127.0.0.1", service.port());
    auto signed_in =
        c.Post("/__test/accounts", R"({"name":"Ada Eze","email":"ada@example.com"})", "application/json");
    std::string token = Json::parse(signed_in->body)["token"];
    for (int i = 0; i < 200; ++i)
      c.Post("/__test/notifications",
             Json{{"email", "ada@example.com"},
                  {"type", "payment.received"},
                  {"title", "Payment " + std::to_string(i)},
                  {"body", "Kemi Balogun paid an invoice."}}
                 .dump(),
             "application/json");
    // Real answers are fetched first so that the peer can return the same bytes. Its handlers hold
    // these strings by reference, so they are declared before the peer and outlive it.
    std::string me_body = c.Get("/me", {{"Authorization", "Bearer " + token}})->body;
    std::string list_body = c.Get("/notifications?limit=40", {{"Authorization", "Bearer " + token}})->body;

    httplib::Server peer;
    peer.Get("/me", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(me_body, "application/json");
    });
    peer.Get("/notifications", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(list_body, "application/json");
    });
    // httplib takes ownership of the returned pool. A connection occupies a pool thread while it
    // is kept alive, so the pool must not be smaller than the number of clients.
    peer.new_task_queue = [] { return new httplib::ThreadPool(64); };  // same pool size as the service
    // A client sends 1500 requests per measurement, so on the peer it has to reconnect once along
    // the way.
    peer.set_keep_alive_max_count(1000);
    peer.set_tcp_nodelay(true);
    // Binding here makes the port known before any request is sent. listen_after_bind then blocks
    // until stop is called, which is why it gets its own thread.
    int peer_port = peer.bind_to_any_port("127.0.0.1");
    std::thread peer_thread([&] { peer.listen_after_bind(); });

    std::printf("service REST latency, %d concurrent keep-alive clients x %d requests, loopback\n", kClients,
                kRequestsPerClient);
    std::printf("peer: bare cpp-httplib server answering the same JSON bodies\n");
    // The result is dropped; this run only gets first-use costs out of the way. The measurements
    // below run one after another, so the two servers never compete for load.
    measure(service.port(), "/me", token);  // warm-up
    Stats peer_me = measure(peer_port, "/me", token);
    Stats me = measure(service.port(), "/me", token);
    Stats peer_list = measure(peer_port, "/notifications", token);
    Stats list = measure(service.port(), "/notifications?limit=40", token);
    report("peer GET /me", peer_me, peer_me);
    report("service GET /me", me, peer_me);
    report("peer GET /notifications", peer_list, peer_list);
    report("service GET /notifications", list, peer_list);
    // stop makes listen_after_bind return; joining first would wait forever.
    peer.stop();
    peer_thread.join();
  }
  // Comes after the block that owns the service, so the service is destroyed before its data
  // folder is removed.
  std::filesystem::remove_all(dir);
  return rc;
}
