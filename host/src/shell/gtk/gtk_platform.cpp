/*
 * Carries out dialog, clipboard, window and process requests, which may come from any thread, by
 * handing the GTK work to main_thread().run and returning what the block yields. A dialog request
 * first asks the script in hooks_, if one is set, and then no GTK dialog opens. Window requests
 * pass to the registry, while the badge and quitting go through the hooks. Opening a link is the
 * exception that runs on the calling thread, and exit posts its work instead of using run.
 */
#include "shell/gtk/gtk_platform.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "core/paths.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/web_window.hpp"

namespace pelgo::shell::gtk {
namespace {

// The patterns of one filter are alternatives, so a file needs to match just one. Characters other
// than ASCII letters stay as they are: "mp3" becomes "*.[mM][pP]3".
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // Handled apart because the code below would turn it into "*.*", which misses names without
      // a dot.
      if (ext == "*") {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      // Case-insensitive match: "*.[jJ][pP][gG]".
      std::string pattern = "*.";
      for (char c : ext) {
        if (g_ascii_isalpha(c))
          pattern += std::string("[") + static_cast<char>(g_ascii_tolower(c)) +
                     static_cast<char>(g_ascii_toupper(c)) + "]";
        else
          pattern += c;
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes ownership
  }
}

// Copies a string that GLib allocated and frees it, so the caller must own s and not use it
// afterwards. Null gives an empty string.
std::string take_string(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

}  // namespace

GtkPlatform::GtkPlatform(WindowRegistry& windows, PlatformHooks hooks)
    : windows_(windows), hooks_(std::move(hooks)) {}

// Returns nullopt when no script is set, which tells the caller to show the real dialog. A script
// error is logged here and thrown on, so it never falls through to a dialog that would wait for a
// user.
std::optional<DialogAnswer> GtkPlatform::scripted(DialogAnswer::Kind kind) {
  if (!hooks_.dialog_script) return std::nullopt;
  try {
    return hooks_.dialog_script->take(kind);
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "[automation] %s\n", e.what());
    throw;
  }
}

// An empty label means the main window, and a label that leads to no native window falls back to
// it too. It is called inside the blocks given to main_thread().run.
GtkWindow* GtkPlatform::parent_for(const std::string& label) {
  if (auto* w = native_window(windows_.find(label.empty() ? "main" : label))) return w;
  return native_window(windows_.find("main"));
}

// nullopt means cancelled, both for a scripted answer and for a real dialog closed in any way but
// accepting.
std::optional<std::vector<std::string>> GtkPlatform::open_dialog(const OpenDialogOptions& o) {
  if (auto answer = scripted(DialogAnswer::Kind::Open)) {
    if (answer->kind == DialogAnswer::Kind::Cancel) return std::nullopt;
    return answer->paths;
  }
  return main_thread().run([&]() -> std::optional<std::vector<std::string>> {
    auto action = o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // The native chooser is a plain GObject, not a widget, so dropping the reference releases it
    // on each return path; gtk_widget_destroy would not apply.
    std::unique_ptr<GtkFileChooserNative, decltype(&g_object_unref)> dialog(
        gtk_file_chooser_native_new(
            o.title.empty() ? (o.directory ? "Choose a folder" : "Choose files") : o.title.c_str(),
            parent_for(o.parent_window), action, nullptr, nullptr),
        g_object_unref);
    auto* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, o.multiple);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
    add_filters(chooser, o.filters);
    if (!o.default_path.empty()) gtk_file_chooser_set_current_folder(chooser, o.default_path.c_str());
    // Runs a nested main loop, so other events and posted work are still handled while the dialog
    // is open.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) return std::nullopt;
    std::vector<std::string> out;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    // The caller owns both the list and its strings: take_string frees each name, and g_slist_free
    // then frees only the nodes.
    for (GSList* f = files; f; f = f->next) out.push_back(take_string(static_cast<gchar*>(f->data)));
    g_slist_free(files);
    return out;
  });
}

std::optional<std::string> GtkPlatform::save_dialog(const SaveDialogOptions& o) {
  if (auto answer = scripted(DialogAnswer::Kind::Save)) {
    if (answer->kind == DialogAnswer::Kind::Cancel) return std::nullopt;
    return answer->paths.front();
  }
  return main_thread().run([&]() -> std::optional<std::string> {
    std::unique_ptr<GtkFileChooserNative, decltype(&g_object_unref)> dialog(
        gtk_file_chooser_native_new(o.title.empty() ? "Save" : o.title.c_str(), parent_for(o.parent_window),
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr),
        g_object_unref);
    auto* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, o.filters);
    // An existing directory becomes the starting folder. Any other path gives its last part as the
    // suggested name: "/tmp/a/report.pdf" offers "report.pdf".
    if (!o.default_path.empty()) {
      if (g_file_test(o.default_path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, o.default_path.c_str());
      } else {
        gchar* base = g_path_get_basename(o.default_path.c_str());
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(base);
      }
    }
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) return std::nullopt;
    return take_string(gtk_file_chooser_get_filename(chooser));
  });
}

bool GtkPlatform::message_dialog(const std::string& title, const std::string& message,
                                 const std::string& kind, bool ask) {
  if (auto answer = scripted(DialogAnswer::Kind::Message)) return answer->confirmed;
  return main_thread().run([&] {
    // An error or warning icon wins over the question icon, while the buttons depend on ask alone:
    // kind "warning" with ask set shows a warning icon with Yes and No.
    GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                          : kind == "warning" ? GTK_MESSAGE_WARNING
                          : ask               ? GTK_MESSAGE_QUESTION
                                              : GTK_MESSAGE_INFO;
    // The message goes in through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* d = gtk_message_dialog_new(parent_for(""), GTK_DIALOG_MODAL, type,
                                          ask ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(d), title.c_str());
    int response = gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
    // Closing the dialog with Escape or the window button gives another response and so counts as
    // false, even when OK is the only button.
    return response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
  });
}

void GtkPlatform::clipboard_write(const std::string& text) {
  main_thread().run([&] {
    GtkClipboard* c = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(c, text.c_str(), static_cast<gint>(text.size()));
    // Asks the clipboard manager to keep the text after this program exits.
    gtk_clipboard_store(c);
  });
}

// Waits in a nested main loop until the clipboard's owner answers. A clipboard without text reads
// as an empty string.
std::string GtkPlatform::clipboard_read() {
  return main_thread().run(
      [] { return take_string(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))); });
}

void GtkPlatform::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    // The message is copied before the error that holds it is freed.
    std::string text = error ? error->message : "no program opens this link";
    if (error) g_error_free(error);
    throw PlatformError(text);
  }
}

void GtkPlatform::create_window(const WindowOptions& options) {
  main_thread().run([&] { windows_.create(options); });
}

void GtkPlatform::close_window(const std::string& label) {
  main_thread().run([&] { windows_.close(label); });
}

void GtkPlatform::window_action(const std::string& label, const std::string& action,
                                const nlohmann::json& args) {
  main_thread().run([&] { windows_.act(label, action, args); });
}

std::vector<std::string> GtkPlatform::window_labels() {
  return main_thread().run([&] { return windows_.labels(); });
}

void GtkPlatform::set_badge_count(std::uint64_t count) {
  main_thread().run([&] { hooks_.show_badge(count); });
}

// A successful execv replaces the process without running destructors or exit handlers, so windows
// are saved and stdio buffers flushed first.
void GtkPlatform::restart() {
  main_thread().run([&] { windows_.save_all(); });
  std::fflush(nullptr);
  std::vector<char*> argv;
  // These pointers refer to the strings in hooks_, which stay in place until execv has copied
  // them; execv needs the closing null.
  for (auto& a : hooks_.restart_argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The session bus name goes with the old image (its socket closes on exec). The file
  // resolved at start is the one an update replaced; /proc/self/exe still names the old one.
  ::execv(paths::program_file().c_str(), argv.data());
  // Reached only when execv failed, since it does not return otherwise.
  throw PlatformError("could not restart the program");
}

void GtkPlatform::exit(int code) {
  // The hook is copied into the closure, so running it later does not depend on this object.
  main_thread().post([quit = hooks_.quit, code] { quit(code); });
}

}  // namespace pelgo::shell::gtk
