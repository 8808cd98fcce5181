#pragma once
// Files dragged from other programs onto a window become the drag-and-drop events its page
// reads, sent to that window only:
//   "drag-drop://enter" {paths, position: {x, y}}   the drag came over the page
//   "drag-drop://over"  {position: {x, y}}          it moved
//   "drag-drop://leave" null                         it left, or was called off
//   "drag-drop://drop"  {paths, position: {x, y}}   the files were dropped
// Positions are in the page's CSS pixels. A drag of files never reaches the web view itself,
// so the view cannot navigate to a dropped file; the page's own drags (and drags that carry
// no file list) stay with the web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelgo::shell::gtk {

class FileDrop {
 public:
  using Emit = std::function<void(const std::string& event, const nlohmann::json& payload)>;

  FileDrop(WebKitWebView* view, Emit emit);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  // A whole drag of these absolute paths, from entering to the drop at (x, y), through the
  // same steps as a real one once GTK has handed over the file list. Main thread.
  void perform(const std::vector<std::string>& paths, int x, int y);

 private:
  enum class Phase { Idle, Asking, Inside, Refused, Dropping };

  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                      gpointer self);

  // The steps shared by real and performed drags.
  bool entered(std::string_view uri_list);  // false when the list names no local file
  void moved(int x, int y);
  void left();
  void dropped(std::string_view uri_list);

  void reset();
  void cancel_pending_leave();
  nlohmann::json position() const;

  GtkWidget* view_;
  Emit emit_;
  GdkDragContext* drag_ = nullptr;  // the file drag over the view, if any (not owned)
  Phase phase_ = Phase::Idle;
  bool announced_ = false;  // the page has had "enter" for this drag
  int x_ = 0, y_ = 0;
  guint pending_leave_ = 0;
};

}  // namespace pelgo::shell::gtk
