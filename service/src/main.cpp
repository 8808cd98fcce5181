// pelgo-service: the stand-in studio service as its own process.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pelgo_service/server.hpp"

// Turns the command line into server options, runs the server until SIGINT or SIGTERM arrives, and
// then shuts it down. Flags are read from left to right, and a data directory is the one setting
// that must be given. The exit code is 2 for bad usage, 1 when the server throws, and 0 after a
// signal or --help.
int main(int argc, char** argv) {
  pelgo::service::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own `i`, so the value is consumed here and not read as the next flag. A
    // flag at the end of the line exits with 2.
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "pelgo-service: %s needs a value\n", flag);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--bind")
      options.bind_address = value("--bind");
    else if (a == "--port") {
      std::string text = value("--port");
      char* end = nullptr;
      long port = std::strtol(text.c_str(), &end, 10);
      // `*end` catches trailing text such as "80a". Empty text needs its own test, since strtol
      // then leaves `end` on the terminator and returns 0, which is a valid port here.
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        std::fprintf(stderr, "pelgo-service: --port needs a number from 0 to 65535\n");
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (a == "--data-dir")
      options.data_dir = value("--data-dir");
    else if (a == "--public-host")
      options.public_hosts.push_back(value("--public-host"));
    else if (a == "--test-control")
      options.test_control = true;
    else if (a == "--demo")
      options.demo = true;
    else if (a == "--smtp")
      options.smtp_url = value("--smtp");
    else if (a == "--smtp-from")
      options.smtp_from = value("--smtp-from");
    else if (a == "--upload-address-seconds") {
      std::string text = value("--upload-address-seconds");
      char* end = nullptr;
      long long seconds = std::strtoll(text.c_str(), &end, 10);
      // A number too big for long long is clamped to the largest value by strtoll, so the upper
      // bound of 604800 (seven days) rejects it too.
      if (text.empty() || *end != '\0' || seconds < 1 || seconds > 7 * 24 * 3600) {
        std::fprintf(stderr, "pelgo-service: --upload-address-seconds needs a number from 1 to 604800\n");
        return 2;
      }
      options.upload_address_seconds = seconds;
    } else if (a == "--help") {
      std::puts(
          "usage: pelgo-service [--bind ADDR] [--port N] [--data-dir DIR] [--public-host NAME[:PORT]]... "
          "[--test-control] [--demo] [--smtp URL] [--smtp-from ADDRESS] [--upload-address-seconds N]");
      return 0;
    } else {
      std::fprintf(stderr, "pelgo-service: unknown flag %s\n", a.c_str());
      return 2;
    }
  }
  if (options.data_dir.empty()) {
    std::fputs("pelgo-service: --data-dir is required\n", stderr);
    return 2;
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Must come before the server is created: new threads inherit the signal mask, so none of them
  // is ended by these signals. One that arrives during startup stays pending until sigwait takes
  // it.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    pelgo::service::Server server(options);
    server.start();
    std::printf("listening on %s\n", server.base_url().c_str());
    // When stdout is a pipe it is fully buffered, and a process waiting for this line would not
    // see it without the flush.
    std::fflush(stdout);
    int sig = 0;
    // Blocks until one of the two signals arrives. Leaving the try block then destroys `server`
    // before main returns.
    sigwait(&set, &sig);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[service] %s\n", e.what());
    return 1;
  }
  return 0;
}
