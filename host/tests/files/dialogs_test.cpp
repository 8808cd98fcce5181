// The dialog commands against scripted dialog hosts: answers, cancel, abnormal ends, a dropped
// hand-over, the owner window and the one-dialog guard.
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/registry.hpp"
#include "files/commands.hpp"
#include "files/dialogs.hpp"

namespace pelgo::files {
namespace {

using Answer = std::optional<std::vector<std::string>>;

// Sends commands through a registry to a scripted host. The host is set by a free function and
// outlives a single call, so each test installs its own and the destructor clears it.
class FileDialogs : public ::testing::Test {
 protected:
  FileDialogs() { register_commands(registry_); }
  // The installed callbacks hold this and often refer to locals of the test, so the host is
  // removed before seen_ is destroyed.
  ~FileDialogs() override { set_dialog_host({}); }

  // Installs a host with these open windows whose dialogs run `answer` and remember their options.
  void script(std::vector<std::string> windows, std::function<Answer()> answer) {
    set_dialog_host({[windows] { return windows; },
                     [this, answer](const shell::OpenDialogOptions& o) {
                       // Recorded before the answer runs, so dialogs that are cancelled or throw
                       // are counted as well. There is no lock: tests that call from several
                       // threads rely on the one-dialog guard or install a host that does not
                       // touch seen_.
                       seen_.push_back(o);
                       return answer();
                     }});
  }
  Outcome call(const std::string& name, const Json& args) { return registry_.call(name, args, {}); }

  Registry registry_;
  std::vector<shell::OpenDialogOptions> seen_;
};

TEST_F(FileDialogs, FilesDialogPassesFiltersAndReturnsAList) {
  script({"main"}, [] { return Answer({"/p/a.jpg", "/p/b.jpg"}); });
  Json options = {
      {"multiple", true},
      {"filters",
       {{{"name", "Images"}, {"extensions", {"jpg", "png"}}}, {{"name", "RAW"}, {"extensions", {"cr3"}}}}}};
  auto out = call("open_files_dialog", {{"options", options}});
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value, Json({"/p/a.jpg", "/p/b.jpg"}));
  // Fatal, because the lines below index into seen_.
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].multiple);
  EXPECT_FALSE(seen_[0].directory);
  EXPECT_EQ(seen_[0].parent_window, "main");
  ASSERT_EQ(seen_[0].filters.size(), 2u);
  EXPECT_EQ(seen_[0].filters[0].name, "Images");
  EXPECT_EQ(seen_[0].filters[0].extensions, (std::vector<std::string>{"jpg", "png"}));
  EXPECT_EQ(seen_[0].filters[1].name, "RAW");

  // Single choice: still a list, of one.
  out = call("open_files_dialog", {{"options", {{"multiple", false}, {"filters", Json::array()}}}});
  // The script still answers with two paths. A single-choice dialog keeps the first and drops the
  // rest.
  EXPECT_EQ(out.value, Json({"/p/a.jpg"}));
  EXPECT_FALSE(seen_[1].multiple);
}

TEST_F(FileDialogs, CancelGivesNull) {
  // An empty optional is the host's way of saying cancelled. It becomes a JSON null value, not an
  // error.
  script({"main"}, [] { return Answer(); });
  EXPECT_EQ(call("open_files_dialog", {{"options", {{"multiple", true}, {"filters", Json::array()}}}}).value,
            nullptr);
  EXPECT_EQ(call("open_folder_dialog", Json::object()).value, nullptr);
  EXPECT_EQ(call("open_lrcat_file_dialog", Json::object()).value, nullptr);
}

TEST_F(FileDialogs, FolderAndCatalogDialogsPickTheirOwnerWindow) {
  struct Case {
    std::vector<std::string> open;
    Json label;
    std::string owner;
  };
  // The requested window owns the dialog if it is open. Otherwise album-editor is preferred to
  // main, even when main is listed first, and with no windows the owner is empty.
  const Case cases[] = {
      {{"main", "album-editor", "cover-editor"}, "cover-editor", "cover-editor"},
      {{"main", "album-editor"}, "cover-editor", "album-editor"},
      {{"main", "album-editor"}, nullptr, "album-editor"},
      {{"main"}, "cover-editor", "main"},
      {{}, "main", ""},
  };
  for (const auto& c : cases) {
    // The catalog command must stay last: the checks after the loops read seen_[0], which then
    // holds the options of its final dialog.
    for (const char* command : {"open_folder_dialog", "open_lrcat_file_dialog"}) {
      seen_.clear();
      script(c.open, [] { return Answer({"/photos/day"}); });
      auto out = call(command, {{"windowLabel", c.label}});
      ASSERT_TRUE(out.ok) << out.error();
      EXPECT_EQ(out.value, "/photos/day");
      ASSERT_EQ(seen_.size(), 1u);
      EXPECT_EQ(seen_[0].parent_window, c.owner) << command << " " << c.label;
    }
  }
  EXPECT_TRUE(seen_[0].filters.size() == 1 && seen_[0].filters[0].name == "Lightroom catalog" &&
              seen_[0].filters[0].extensions == std::vector<std::string>{"lrcat"});
  EXPECT_FALSE(seen_[0].multiple);
  EXPECT_FALSE(seen_[0].directory);

  seen_.clear();
  // With main closed, the files dialog gets no owner although another window is open, while the
  // folder dialog takes album-editor.
  script({"album-editor"}, [] { return Answer({"/x"}); });
  call("open_files_dialog", {{"options", Json::object()}});
  call("open_folder_dialog", Json::object());
  EXPECT_EQ(seen_[0].parent_window, "");  // the files dialog belongs to main only
  EXPECT_EQ(seen_[1].parent_window, "album-editor");
  EXPECT_TRUE(seen_[1].directory);
}

TEST_F(FileDialogs, AbnormalEndsFailWithTheirMessagesAndLines) {
  // An exception from the host must not escape the command. It turns into a fixed error message
  // and one line on stderr, and the exception's own text appears in neither.
  script({"main"}, []() -> Answer { throw std::runtime_error("no display"); });
  const std::tuple<const char*, Json, std::string, std::string> cases[] = {
      {"open_files_dialog",
       {{"options", Json::object()}},
       "Native file picker failed to open",
       "[open_files_dialog] Native file picker panicked (AppKit returned nil)\n"},
      {"open_folder_dialog", Json::object(), "Native folder picker failed to open",
       "[open_folder_dialog] Native folder picker panicked (AppKit returned nil)\n"},
      {"open_lrcat_file_dialog", Json::object(), "Native file picker failed to open",
       "[open_lrcat_file_dialog] Native file picker ended abnormally\n"},
  };
  for (const auto& [command, args, message, line] : cases) {
    ::testing::internal::CaptureStderr();
    // Only this call runs inside the capture, and the text is compared exactly, so any further
    // stderr output would fail the test.
    auto out = call(command, args);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error(), message);
  }
  // The guard was cleared each time.
  script({"main"}, [] { return Answer({"/ok"}); });
  EXPECT_EQ(call("open_folder_dialog", Json::object()).value, "/ok");
}

TEST_F(FileDialogs, DroppedHandOverIsReported) {
  // What a main loop that discards the queued request without running it produces.
  script({"main"}, [] {
    std::future<Answer> answer;
    {
      // The task is destroyed at the end of this block without having run. That stores a broken
      // promise in the shared state, so get() below throws std::future_error instead of blocking.
      std::packaged_task<Answer()> task([] { return Answer({"/never"}); });
      answer = task.get_future();
    }
    return answer.get();
  });
  for (const char* command : {"open_folder_dialog", "open_lrcat_file_dialog"}) {
    auto out = call(command, Json::object());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error(), "main thread dropped without sending");
  }
  auto out = call("open_files_dialog", {{"options", Json::object()}});
  EXPECT_EQ(out.error(), "main thread dropped without sending");
}

TEST_F(FileDialogs, OnlyOneDialogAtATime) {
  std::promise<void> shown, close;
  auto closed = close.get_future().share();
  bool first = true;
  script({"main"}, [&]() -> Answer {
    // The first dialog reports that it is showing and then blocks until the test closes it. Later
    // ones answer at once, so the final call cannot hang.
    if (std::exchange(first, false)) {
      shown.set_value();
      closed.wait();
      return Answer({"/first.jpg"});
    }
    return Answer({"/next"});
  });

  auto open = std::async(std::launch::async, [&] {
    return call("open_files_dialog", {{"options", {{"multiple", false}, {"filters", Json::array()}}}});
  });
  // Waits until the host is running, which means the guard is already held. Without this, the
  // calls below could win the race and open a dialog themselves.
  shown.get_future().wait();
  for (const auto& [command, args] :
       std::vector<std::pair<std::string, Json>>{{"open_folder_dialog", Json::object()},
                                                 {"open_files_dialog", {{"options", Json::object()}}},
                                                 {"open_lrcat_file_dialog", {{"windowLabel", "main"}}}}) {
    auto refused = call(command, args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error(), "A file/folder dialog is already open");
  }
  close.set_value();
  // get() returns after the whole command has finished, not just the host callback, so the next
  // call finds the guard released.
  EXPECT_EQ(open.get().value, Json({"/first.jpg"}));
  EXPECT_EQ(call("open_folder_dialog", Json::object()).value, "/next");
  EXPECT_EQ(seen_.size(), 2u);  // refused calls never reached the host
}

TEST_F(FileDialogs, ConcurrentRequestsOpenExactlyOneDialog) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> opened{0};
  // The window list callback is empty here, and the dialog must open all the same. An atomic
  // counter replaces seen_, because several host calls could overlap if the guard let them
  // through.
  set_dialog_host({nullptr, [&](const shell::OpenDialogOptions&) {
                     ++opened;
                     released.wait();
                     return Answer({"/x"});
                   }});
  constexpr int kCallers = 8;
  std::vector<std::future<Outcome>> calls;
  std::promise<void> go;
  auto start = go.get_future().share();
  for (int i = 0; i < kCallers; ++i)
    calls.push_back(std::async(std::launch::async, [&] {
      // All callers wait on one gate, so they reach the guard close together instead of one after
      // another as their threads start.
      start.wait();
      return call("open_folder_dialog", Json::object());
    }));
  go.set_value();
  // Every caller but the one holding the dialog is refused at once, before the dialog closes.
  // (The deadline only keeps a broken guard from hanging the test.)
  int refused = 0;
  std::vector<std::future<Outcome>*> pending;
  // The pointers are taken after calls is completely filled. Growing the vector later would move
  // the futures and leave these dangling.
  for (auto& c : calls) pending.push_back(&c);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (refused < kCallers - 1 && std::chrono::steady_clock::now() < deadline) {
    for (auto it = pending.begin(); it != pending.end();) {
      // A short wait, so one blocked call does not stop the others from being checked. A finished
      // future is erased because get() can be used on it once; what remains is the caller that
      // holds the dialog.
      if ((*it)->wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) {
        EXPECT_EQ((*it)->get().error(), "A file/folder dialog is already open");
        ++refused;
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
  }
  EXPECT_EQ(refused, kCallers - 1);
  // Comes before the fatal check below. Futures from std::async block in their destructors, so
  // returning early with the dialog still held would hang the test.
  release.set_value();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]->get().value, "/x");
  EXPECT_EQ(opened.load(), 1);
}

TEST_F(FileDialogs, PathsAreReturnedAsText) {
  script({"main"}, [] { return Answer({"/photos/caf\xE9.jpg"}); });
  auto out = call("open_files_dialog", {{"options", {{"multiple", true}}}});
  ASSERT_TRUE(out.ok);
  // The lone byte E9 is not valid UTF-8 and could not be stored as JSON text. It is replaced by
  // U+FFFD, encoded as EF BF BD, and the call still succeeds.
  EXPECT_EQ(out.value, Json({"/photos/caf\xEF\xBF\xBD.jpg"}));
}

TEST_F(FileDialogs, WithoutWindowsEveryDialogFails) {
  // An empty host has neither callback. The commands must notice this and return an error instead
  // of calling an empty std::function.
  set_dialog_host({});
  for (const auto& [command, args] :
       std::vector<std::pair<std::string, Json>>{{"open_folder_dialog", Json::object()},
                                                 {"open_files_dialog", {{"options", Json::object()}}},
                                                 {"open_lrcat_file_dialog", Json::object()}}) {
    auto out = call(command, args);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error(), "File and folder dialogs need the program's windows; they are not available here");
  }
}

TEST_F(FileDialogs, MalformedOptionsAreRefusedBeforeAnyDialog) {
  script({"main"}, [] { return Answer({"/x"}); });
  // Wrong type for multiple, wrong type for filters, a filter without extensions, and extensions
  // given as a string instead of a list.
  for (const Json& options :
       {Json{{"multiple", "yes"}}, Json{{"filters", "jpg"}}, Json{{"filters", {{{"name", "x"}}}}},
        Json{{"filters", {{{"name", "x"}, {"extensions", "jpg"}}}}}}) {
    auto out = call("open_files_dialog", {{"options", options}});
    EXPECT_FALSE(out.ok) << options;
    EXPECT_NE(out.error().find("for command `open_files_dialog`"), std::string::npos) << out.error();
  }
  // Shows that the options are parsed before the host is asked for anything.
  EXPECT_TRUE(seen_.empty());
}

}  // namespace
}  // namespace pelgo::files
