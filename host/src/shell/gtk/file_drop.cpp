#include "shell/gtk/file_drop.hpp"

#include "shell/gtk/uri_list.hpp"

namespace pelgo::shell::gtk {
namespace {

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag from another program that offers a file list. Drags that start in this program (the
// page's own, whose source widget is known) are the web view's business.
bool is_file_drag(GdkDragContext* drag) {
  if (gtk_drag_get_source_widget(drag)) return false;
  for (GList* t = gdk_drag_context_list_targets(drag); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

}  // namespace

FileDrop::FileDrop(WebKitWebView* view, Emit emit)
    : view_(GTK_WIDGET(g_object_ref(view))), emit_(std::move(emit)) {
  // WebKit handles drops in handlers connected after the default ones. These run first: a
  // handled motion or drop ends the emission there, and leave and data are stopped explicitly.
  g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDrop::~FileDrop() {
  cancel_pending_leave();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void FileDrop::perform(const std::vector<std::string>& paths, int x, int y) {
  const std::string list = uri_list_from_paths(paths);
  if (pending_leave_) {
    cancel_pending_leave();
    left();
  }
  reset();
  x_ = x;
  y_ = y;
  if (!entered(list)) return;
  moved(x, y);
  dropped(list);
}

gboolean FileDrop::on_motion(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                             gpointer self_ptr) {
  auto* self = static_cast<FileDrop*>(self_ptr);
  if (self->pending_leave_) {  // it left and has come back: that is a new drag
    self->cancel_pending_leave();
    self->left();
  }
  if (drag != self->drag_) {
    if (!is_file_drag(drag)) return FALSE;
    self->drag_ = drag;
    self->phase_ = Phase::Asking;
    self->x_ = x;
    self->y_ = y;
    gtk_drag_get_data(widget, drag, uri_list_atom(), time);
  } else if (self->phase_ == Phase::Inside) {
    self->moved(x, y);
  }
  gdk_drag_status(drag, self->phase_ == Phase::Refused ? static_cast<GdkDragAction>(0) : GDK_ACTION_COPY,
                  time);
  return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* drag, guint, gpointer self_ptr) {
  auto* self = static_cast<FileDrop*>(self_ptr);
  if (drag != self->drag_) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK also sends a leave just before every drop; only the main loop's next turn tells
  // whether a drop followed.
  self->cancel_pending_leave();
  self->pending_leave_ = g_idle_add(
      +[](gpointer p) -> gboolean {
        auto* s = static_cast<FileDrop*>(p);
        s->pending_leave_ = 0;
        s->left();
        return G_SOURCE_REMOVE;
      },
      self);
}

gboolean FileDrop::on_drop(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                           gpointer self_ptr) {
  auto* self = static_cast<FileDrop*>(self_ptr);
  if (drag != self->drag_) return FALSE;
  self->cancel_pending_leave();
  self->x_ = x;
  self->y_ = y;
  if (self->phase_ == Phase::Refused) {
    gtk_drag_finish(drag, FALSE, FALSE, time);
    self->left();
    return TRUE;
  }
  self->phase_ = Phase::Dropping;
  gtk_drag_get_data(widget, drag, uri_list_atom(), time);
  return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* drag, gint, gint, GtkSelectionData* selection,
                       guint, guint time, gpointer self_ptr) {
  auto* self = static_cast<FileDrop*>(self_ptr);
  if (drag != self->drag_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* data = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  std::string_view list =
      data && length > 0 ? std::string_view(reinterpret_cast<const char*>(data), length) : std::string_view();
  if (self->phase_ == Phase::Asking) {
    self->phase_ = self->entered(list) ? Phase::Inside : Phase::Refused;
  } else if (self->phase_ == Phase::Dropping) {
    const bool accepted = !local_paths_from_uri_list(list).empty();
    self->dropped(list);
    gtk_drag_finish(drag, accepted, FALSE, time);
  }
}

bool FileDrop::entered(std::string_view uri_list) {
  auto paths = local_paths_from_uri_list(uri_list);
  if (paths.empty()) return false;
  emit_("drag-drop://enter", {{"paths", std::move(paths)}, {"position", position()}});
  announced_ = true;
  return true;
}

void FileDrop::moved(int x, int y) {
  x_ = x;
  y_ = y;
  emit_("drag-drop://over", {{"position", position()}});
}

void FileDrop::left() {
  if (announced_) emit_("drag-drop://leave", nullptr);
  reset();
}

void FileDrop::dropped(std::string_view uri_list) {
  auto paths = local_paths_from_uri_list(uri_list);
  if (paths.empty()) {
    left();  // nothing to drop: the page only learns that the drag is over
    return;
  }
  emit_("drag-drop://drop", {{"paths", std::move(paths)}, {"position", position()}});
  reset();
}

void FileDrop::reset() {
  drag_ = nullptr;
  phase_ = Phase::Idle;
  announced_ = false;
}

void FileDrop::cancel_pending_leave() {
  if (pending_leave_) g_source_remove(pending_leave_);
  pending_leave_ = 0;
}

nlohmann::json FileDrop::position() const { return {{"x", x_}, {"y", y_}}; }

}  // namespace pelgo::shell::gtk
