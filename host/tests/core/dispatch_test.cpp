/*
 * Tests command dispatch from name and JSON arguments to an Outcome, and the worker pool's ability
 * to run jobs side by side. The dispatch tests share a fixture with two registries of small
 * commands, each of which exercises one thing: an argument type, a thrown error or the call
 * context. Expected error texts are compared in full, so a change of wording fails here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/registry.hpp"
#include "base/worker_pool.hpp"

namespace pelgo {
namespace {

struct DispatchTest : ::testing::Test {
  Registry commands;
  Registry shell;
  DispatchTest() {
    commands.add("stat_file",
                 [](const Args& a, const CallContext&) -> Json { return a.get<std::string>("path"); });
    // Returns the number of paths plus extra, so one number shows both whether the list was read
    // and whether a missing extra counted as 0.
    commands.add("sizes", [](const Args& a, const CallContext&) -> Json {
      return a.get<std::vector<std::string>>("paths").size() + a.opt<std::uint64_t>("extra").value_or(0);
    });
    commands.add("bytes", [](const Args& a, const CallContext&) -> Json {
      return bytes_to_json(a.get<std::vector<std::uint8_t>>("data"));
    });
    commands.add("boom",
                 [](const Args&, const CallContext&) -> Json { throw std::runtime_error("disk on fire"); });
    commands.add("who", [](const Args&, const CallContext& ctx) -> Json { return ctx.window; });
    shell.add("shell:app.version", [](const Args&, const CallContext&) -> Json { return "0.5.3"; });
  }
  // Builds a new Dispatcher for each call over the fixture's registries, so nothing held in a
  // dispatcher carries over between calls.
  Outcome call(const std::string& name, const Json& args) {
    return Dispatcher(commands, shell).dispatch(name, args, CallContext{"main"});
  }
};

TEST_F(DispatchTest, ExactNamesReachCommandsAndShellServicesOthersAreRejected) {
  EXPECT_EQ(call("stat_file", {{"path", "/a"}}).value, "/a");
  EXPECT_EQ(call("shell:app.version", Json::object()).value, "0.5.3");
  // Null arguments are accepted here because the command asks for none.
  EXPECT_EQ(call("who", nullptr).value, "main");
  // Near misses in letter case or a trailing space must fail like unknown names, which rules out
  // any folding or trimming.
  for (const char* name : {"Stat_file", "STAT_FILE", "stat_file ", "shell:App.version", "open", ""}) {
    auto out = call(name, Json::object());
    EXPECT_FALSE(out.ok) << name;
    EXPECT_EQ(out.error(), std::string("command ") + name + " not found");
  }
}

TEST_F(DispatchTest, ArgumentErrorsNameTheArgumentAndTheCommand) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"stat_file", Json::object(),
       "invalid args `path` for command `stat_file`: command stat_file missing required key path"},
      {"stat_file",
       {{"path", 5}},
       "invalid args `path` for command `stat_file`: invalid type: integer `5`, expected a string"},
      {"stat_file",
       {{"path", nullptr}},
       "invalid args `path` for command `stat_file`: invalid type: null, expected a string"},
      {"sizes",
       {{"paths", "a"}},
       "invalid args `paths` for command `sizes`: invalid type: string \"a\", expected a sequence"},
      {"sizes",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `sizes`: invalid type: integer `1`, expected a string"},
      {"sizes",
       {{"paths", Json::array()}, {"extra", -1}},
       "invalid args `extra` for command `sizes`: invalid value: integer `-1`, expected u64"},
      {"bytes",
       {{"data", {1, 256}}},
       "invalid args `data` for command `bytes`: invalid value: integer `256`, expected u8"},
      {"bytes",
       {{"data", {1.5}}},
       "invalid args `data` for command `bytes`: invalid type: floating point `1.5`, expected u8"},
      {"stat_file", Json::array({1}),
       "invalid args for command `stat_file`: expected a map of named arguments"},
  };
  // Every row must fail, and the text must name the first offending argument. The last row passes
  // a list instead of an object, so its text has no argument to name.
  for (const auto& c : cases) {
    auto out = call(c.command, c.args);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error(), c.error) << c.args.dump();
  }
  // Optional arguments may be absent or null; bytes round-trip as number lists.
  EXPECT_EQ(call("sizes", {{"paths", {"a", "b"}}, {"extra", nullptr}}).value, 2);
  // 0 and 255 are the ends of the u8 range; the table above has 256 refused.
  EXPECT_EQ(call("bytes", {{"data", {0, 255}}}).value, Json::array({0, 255}));
}

TEST_F(DispatchTest, AFailingCommandBecomesItsErrorStringAndTheHostGoesOn) {
  auto out = call("boom", Json::object());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "disk on fire");
  // A further call succeeds, so the exception ended only its own command.
  EXPECT_TRUE(call("who", Json::object()).ok);
  // Registering a name twice throws instead of replacing the first handler.
  EXPECT_THROW(commands.add("who", [](const Args&, const CallContext&) -> Json { return nullptr; }),
               std::logic_error);
}

TEST(WorkerPoolTest, ABlockedCommandDoesNotHoldBackTheOthers) {
  WorkerPool pool(8);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> done{0};
  // Occupies one worker until release is set; a pool that ran jobs one after another would never
  // reach the second.
  pool.submit([released] { released.wait(); });
  std::promise<void> quick;
  pool.submit([&] {
    ++done;
    quick.set_value();
  });
  // The time limit turns a stuck pool into a failure instead of a hang. EXPECT lets the test carry
  // on to the release below even then.
  EXPECT_EQ(quick.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  release.set_value();
  // The counter is raised before quick is set, so a ready future implies that 1 is visible here.
  EXPECT_EQ(done.load(), 1);
}

}  // namespace
}  // namespace pelgo
