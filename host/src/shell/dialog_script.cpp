/*
 * Checks scripted dialog answers and hands them out in the order they were pushed. parse() turns
 * JSON into an answer or throws a CommandError; push() and take() share one queue under a mutex,
 * so they may run on different threads.
 */
#include "shell/dialog_script.hpp"

#include "shell/platform.hpp"

namespace pelgo::shell {
namespace {

const char* kind_name(DialogAnswer::Kind kind) {
  switch (kind) {
    case DialogAnswer::Kind::Open:
      return "open";
    case DialogAnswer::Kind::Save:
      return "save";
    case DialogAnswer::Kind::Message:
      return "message";
    case DialogAnswer::Kind::Cancel:
      return "cancel";
  }
  // Reached only with a value outside the enum, as the switch covers the four kinds.
  return "";
}

}  // namespace

DialogAnswer DialogScript::parse(const Json& answer) {
  if (!answer.is_object()) throw CommandError("a dialog answer is an object with a `kind`");
  const std::string kind = answer.value("kind", "");
  // A new answer already has kind Cancel, so "cancel" needs nothing more.
  DialogAnswer out;
  if (kind == "cancel") return out;
  if (kind == "open") {
    out.kind = DialogAnswer::Kind::Open;
    // Missing `paths` read as null and fail the same check as a value that is not an array.
    const Json paths = answer.value("paths", Json());
    if (!paths.is_array() || paths.empty())
      throw CommandError(
          "an open dialog answer needs `paths`: one path or more (use kind \"cancel\" for none)");
    for (const auto& p : paths) {
      if (!p.is_string() || p.get<std::string>().empty())
        throw CommandError("`paths` holds only non-empty text");
      out.paths.push_back(p.get<std::string>());
    }
    return out;
  }
  if (kind == "save") {
    out.kind = DialogAnswer::Kind::Save;
    const Json path = answer.value("path", Json());
    if (!path.is_string() || path.get<std::string>().empty())
      throw CommandError("a save dialog answer needs `path`");
    out.paths.push_back(path.get<std::string>());
    return out;
  }
  if (kind == "message") {
    out.kind = DialogAnswer::Kind::Message;
    const std::string button = answer.value("button", "");
    // "no" and "cancel" both leave `confirmed` false; other text, or no button at all, is refused.
    if (button == "ok" || button == "yes")
      out.confirmed = true;
    else if (button != "no" && button != "cancel")
      throw CommandError("a message answer needs `button`: \"ok\", \"yes\", \"no\" or \"cancel\"");
    return out;
  }
  throw CommandError("unknown dialog answer kind '" + kind + "': use open, save, message or cancel");
}

void DialogScript::push(DialogAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

// The count can be out of date as soon as the lock is released.
std::size_t DialogScript::waiting() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

std::optional<DialogAnswer> DialogScript::take(DialogAnswer::Kind dialog) {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return std::nullopt;
  DialogAnswer next = std::move(answers_.front());
  answers_.pop_front();
  // Cancel fits a dialog of any kind. Otherwise the kinds must match: a save dialog that meets an
  // "open" answer throws "a dialog of kind 'save' opened, but the scripted answer is for 'open'".
  // The answer has left the queue by then, so the next dialog gets the one after it.
  if (next.kind != dialog && next.kind != DialogAnswer::Kind::Cancel)
    throw PlatformError(std::string("a dialog of kind '") + kind_name(dialog) +
                        "' opened, but the scripted answer is for '" + kind_name(next.kind) + "'");
  return next;
}

}  // namespace pelgo::shell
