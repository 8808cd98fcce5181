/*
 * Builds a GTK menu bar from the toolkit-neutral application menu. Custom items bring their own
 * label and key, and standard ones take them from kStandard. Each item widget carries a copy of
 * its menu::Item, and activating it passes that copy to the one shared handler.
 */
#include "shell/gtk/menu_bar.hpp"

#include <memory>

namespace pelgo::shell::gtk {
namespace {

// An empty accel means that the item has no key. The underscore in a label marks its mnemonic
// letter.
struct StandardAccel {
  menu::Kind kind;
  const char* accel;
  const char* label;
};

// Labels and keys of the standard items on this platform.
const StandardAccel kStandard[] = {
    {menu::Kind::Quit, "<Control>q", "_Quit"},       {menu::Kind::CloseWindow, "<Control>w", "_Close Window"},
    {menu::Kind::Undo, "<Control>z", "_Undo"},       {menu::Kind::Redo, "<Control><Shift>z", "_Redo"},
    {menu::Kind::Cut, "<Control>x", "Cu_t"},         {menu::Kind::Copy, "<Control>c", "_Copy"},
    {menu::Kind::Paste, "<Control>v", "_Paste"},     {menu::Kind::SelectAll, "<Control>a", "Select _All"},
    {menu::Kind::FullScreen, "F11", "_Full Screen"}, {menu::Kind::Minimize, "<Control>m", "_Minimize"},
    {menu::Kind::Maximize, "", "Ma_ximize"},         {menu::Kind::About, "", "_About"},
};

// Kinds rejected here are skipped before separators are counted, so the separators on either side
// of them merge into one.
bool offered_here(menu::Kind k) {
  return k != menu::Kind::Services && k != menu::Kind::Hide && k != menu::Kind::HideOthers &&
         k != menu::Kind::ShowAll;
}

void add_accelerator(GtkWidget* item, GtkAccelGroup* accel, guint key, GdkModifierType mods) {
  // Key 0 stands for no accelerator, which is also what a failed parse leaves behind.
  if (key) gtk_widget_add_accelerator(item, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
}

}  // namespace

// Translates the "CmdOrCtrl+" prefix and leaves other modifiers as written, so those must already
// be in GTK's form. "CmdOrCtrl+S" becomes "<Control>s", "CmdOrCtrl+," becomes "<Control>comma" and
// "F5" stays as it is. Returns false with key 0 for empty or unparsable text.
bool parse_accelerator(const std::string& text, guint* key, GdkModifierType* mods) {
  *key = 0;
  *mods = static_cast<GdkModifierType>(0);
  if (text.empty()) return false;
  std::string gtk_form;
  std::string rest = text;
  const std::string prefix = "CmdOrCtrl+";
  if (rest.rfind(prefix, 0) == 0) {
    gtk_form = "<Control>";
    rest = rest.substr(prefix.size());
  }
  if (rest == ",") rest = "comma";
  gtk_form += rest.size() == 1 ? std::string(1, static_cast<char>(g_ascii_tolower(rest[0]))) : rest;
  gtk_accelerator_parse(gtk_form.c_str(), key, mods);
  return *key != 0;
}

// The returned widget has a floating reference, which the container it is added to takes over. The
// keys work only once accel is attached to a window.
MenuBar build_menu_bar(GtkAccelGroup* accel, std::function<void(const menu::Item&)> on_item) {
  MenuBar bar;
  bar.widget = gtk_menu_bar_new();
  // Shared by every item's handler; owned and freed by the menu bar widget.
  auto* handler = std::make_unique<std::function<void(const menu::Item&)>>(std::move(on_item)).release();
  g_object_set_data_full(G_OBJECT(bar.widget), "pelgo-menu-handler", handler, [](gpointer p) {
    std::unique_ptr<std::function<void(const menu::Item&)>>(
        static_cast<std::function<void(const menu::Item&)>*>(p));
  });
  for (const auto& sub : menu::application_menu()) {
    GtkWidget* top = gtk_menu_item_new_with_label(sub.title.c_str());
    GtkWidget* m = gtk_menu_new();
    // Starting as true drops a separator at the top of a menu, and repeated ones collapse into
    // one.
    bool last_was_separator = true;
    for (const auto& item : sub.items) {
      if (!offered_here(item.kind)) continue;
      if (item.kind == menu::Kind::Separator) {
        if (!last_was_separator) gtk_menu_shell_append(GTK_MENU_SHELL(m), gtk_separator_menu_item_new());
        last_was_separator = true;
        continue;
      }
      last_was_separator = false;
      GtkWidget* w = nullptr;
      guint key = 0;
      GdkModifierType mods{};
      if (item.kind == menu::Kind::Custom) {
        w = gtk_menu_item_new_with_label(item.label.c_str());
        parse_accelerator(item.accelerator, &key, &mods);
        // A borrowed pointer, valid only as long as the widget lives; if an id occurs twice, the
        // later item replaces the earlier one.
        bar.custom_items[item.id] = w;
      } else {
        // An item's own label replaces the standard text but keeps the standard key. It is shown
        // literally, without a mnemonic.
        const char* label = item.label.empty() ? nullptr : item.label.c_str();
        for (const auto& s : kStandard)
          if (s.kind == item.kind) {
            w = label ? gtk_menu_item_new_with_label(label) : gtk_menu_item_new_with_mnemonic(s.label);
            if (*s.accel) gtk_accelerator_parse(s.accel, &key, &mods);
          }
        // A standard kind with no row in kStandard gets no menu entry.
        if (!w) continue;
      }
      add_accelerator(w, accel, key, mods);
      // The copy lets the handler work without relying on the lifetime of the list being looped
      // over.
      auto* copy = std::make_unique<menu::Item>(item).release();  // owned by the widget from here on
      g_object_set_data_full(G_OBJECT(w), "pelgo-menu-item", copy,
                             [](gpointer p) { std::unique_ptr<menu::Item>(static_cast<menu::Item*>(p)); });
      // Fires for a click and for the accelerator alike, so both take the same path to the
      // handler.
      g_signal_connect(w, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer h) {
                         auto* it =
                             static_cast<menu::Item*>(g_object_get_data(G_OBJECT(mi), "pelgo-menu-item"));
                         (*static_cast<std::function<void(const menu::Item&)>*>(h))(*it);
                       }),
                       handler);
      gtk_menu_shell_append(GTK_MENU_SHELL(m), w);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), m);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar.widget), top);
  }
  return bar;
}

}  // namespace pelgo::shell::gtk
