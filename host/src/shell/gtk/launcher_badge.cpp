/*
 * Publishes a count on the session bus in two ways: set broadcasts an Update signal, and a Query
 * call is answered with the current state. Both build their content from count_ through
 * properties(). Without a session bus the object still works but only stores the count.
 */
#include "shell/gtk/launcher_badge.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pelgo::shell::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kObjectPath = "/com/pelgo/desktop/LauncherEntry";
// The argument types here must agree with the "(s@a{sv})" values built below for both the reply
// and the signal.
constexpr const char* kIntrospection = R"XML(<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query"><arg type="s" direction="out"/><arg type="a{sv}" direction="out"/></method>
    <signal name="Update"><arg type="s"/><arg type="a{sv}"/></signal>
  </interface>
</node>)XML";

}  // namespace

LauncherEntryBadge::LauncherEntryBadge(std::string desktop_file)
    : app_uri_("application://" + std::move(desktop_file)) {
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus_) return;
  // A launcher that starts after us asks for the current state.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The callback gets this object as a raw pointer and is dispatched in the main context that was
  // the thread's default at registration. Constructing on the main thread therefore lets it read
  // count_ without a lock.
  static const GDBusInterfaceVTable vtable = {
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
          GDBusMethodInvocation* invocation, gpointer self_ptr) {
        auto* self = static_cast<LauncherEntryBadge*>(self_ptr);
        if (g_strcmp0(method, "Query") == 0)
          g_dbus_method_invocation_return_value(
              invocation, g_variant_new("(s@a{sv})", self->app_uri_.c_str(), self->properties()));
        else
          g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                     method);
      },
      nullptr,
      nullptr,
      {}};
  if (node) {
    registration_ = g_dbus_connection_register_object(bus_, kObjectPath, node->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }
}

LauncherEntryBadge::~LauncherEntryBadge() {
  if (!bus_) return;
  // The session connection is shared within the process and can outlive this object, so a handler
  // left registered would be called with a dangling pointer.
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
  g_object_unref(bus_);
}

GVariant* LauncherEntryBadge::properties() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  // The entry carries a signed 64-bit number, so larger counts are capped: 9223372036854775808 is
  // sent as 9223372036854775807 instead of turning negative.
  const auto shown = static_cast<gint64>(std::min<std::uint64_t>(count_, std::numeric_limits<gint64>::max()));
  g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(shown));
  g_variant_builder_add(&builder, "{sv}", "count-visible", g_variant_new_boolean(count_ > 0));
  return g_variant_builder_end(&builder);
}

void LauncherEntryBadge::set(std::uint64_t count) {
  // Stored before anything is sent, because properties() reads it and a later Query must see it
  // even if the signal fails.
  count_ = count;
  if (!bus_) return;
  GError* error = nullptr;
  if (!g_dbus_connection_emit_signal(bus_, nullptr, kObjectPath, kInterface, "Update",
                                     g_variant_new("(s@a{sv})", app_uri_.c_str(), properties()), &error)) {
    std::fprintf(stderr, "[badge] the launcher count was not sent: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

}  // namespace pelgo::shell::gtk
