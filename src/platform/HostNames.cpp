#include "platform/HostNames.h"

#include "platform/SecretLibrary.h"

namespace {

// hostnamed answers in a few milliseconds, or after activation in well under this.
constexpr int callTimeoutMs = 1000;

std::optional<QString> textProperty(GVariant* properties, const char* name)
{
    GVariant* value = g_variant_lookup_value(properties, name, G_VARIANT_TYPE_STRING);
    if (!value)
        return std::nullopt;
    const QString text = QString::fromUtf8(g_variant_get_string(value, nullptr));
    g_variant_unref(value);
    if (text.isEmpty()) // hostnamed's way of saying the name is not set
        return std::nullopt;
    return text;
}

} // namespace

HostNames HostNames::fromHostnamed()
{
    GioLibrary gio;
    if (!gio.load())
        return {}; // no names rather than no program
    // A connection of our own rather than GLib's shared one, so the bus address is read on every call.
    GError* error = nullptr;
    gchar* address = gio.g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return {};
    }
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus = gio.g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        g_clear_error(&error);
        return {};
    }
    HostNames names;
    GVariant* reply = gio.g_dbus_connection_call_sync(
        bus, "org.freedesktop.hostname1", "/org/freedesktop/hostname1", "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", "org.freedesktop.hostname1"), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        callTimeoutMs, nullptr, &error);
    if (reply) {
        GVariant* properties = g_variant_get_child_value(reply, 0);
        names.pretty = textProperty(properties, "PrettyHostname");
        names.staticName = textProperty(properties, "StaticHostname");
        g_variant_unref(properties);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    gio.g_dbus_connection_close_sync(bus, nullptr, nullptr);
    gio.g_object_unref(bus);
    return names;
}
