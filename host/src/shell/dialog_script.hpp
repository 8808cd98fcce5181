#pragma once
// Scripted answers for the native dialogs of a program driven by end-to-end tests: each
// dialog that opens takes the oldest waiting answer instead of showing itself.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/args.hpp"

namespace pelgo::shell {

struct DialogAnswer {
  enum class Kind { Open, Save, Message, Cancel };
  Kind kind = Kind::Cancel;
  std::vector<std::string> paths;  // Open: the chosen files or folder; Save: the one file
  bool confirmed = false;          // Message: OK / Yes
};

class DialogScript {
 public:
  // Reads {"kind": "open", "paths": [...]}, {"kind": "save", "path": "..."},
  // {"kind": "message", "button": "ok"|"yes"|"no"|"cancel"} or {"kind": "cancel"}.
  static DialogAnswer parse(const Json& answer);

  void push(DialogAnswer answer);
  std::size_t waiting() const;

  // The next answer for a dialog of this kind, or nullopt when none is scripted and the real
  // dialog should open. An answer scripted for another kind of dialog is used up and fails
  // the dialog, so a test that expected a different dialog learns it at once.
  std::optional<DialogAnswer> take(DialogAnswer::Kind dialog);

 private:
  mutable std::mutex mutex_;
  std::deque<DialogAnswer> answers_;
};

}  // namespace pelgo::shell
