#pragma once
// libsecret and the GIO under it, opened when the keyring or the host's names are first asked for
// instead of linked into the program: with GObject, libmount, libselinux and libffi they were mapped and
// relocated before every first window. GLib itself stays linked (the toolkit loads it anyway). Each
// table is made where it is used; the libraries stay loaded.
#include "platform/RuntimeLibrary.h"

// GLib's headers use `signals` as a member name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

// GIO's D-Bus calls and GObject's unref: libsecret's own dependencies, found through its handle or GIO's.
#define QUORTERM_GIO_FUNCTIONS(X)                                                                                      \
    X(g_bus_get_sync)                                                                                                  \
    X(g_dbus_address_get_for_bus_sync)                                                                                 \
    X(g_dbus_connection_call_sync)                                                                                     \
    X(g_dbus_connection_close_sync)                                                                                    \
    X(g_dbus_connection_new_for_address_sync)                                                                          \
    X(g_object_unref)

#define QUORTERM_SECRET_FUNCTIONS(X)                                                                                   \
    QUORTERM_GIO_FUNCTIONS(X)                                                                                          \
    X(secret_password_clearv_sync)                                                                                     \
    X(secret_password_lookupv_binary_sync)                                                                             \
    X(secret_password_searchv_sync)                                                                                    \
    X(secret_password_storev_binary_sync)                                                                              \
    X(secret_retrievable_get_attributes)                                                                               \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)

// The argument names a member and a function: it cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_GLIB_FIND(name) library.find(name, #name);
#define QUORTERM_GLIB_POINTER(name) decltype(&::name) name = nullptr;
// NOLINTEND(bugprone-macro-parentheses)

class GioLibrary {
public:
    static constexpr const char* fileName = "libgio-2.0.so.0";

    explicit GioLibrary(const char* file = fileName) : m_library(file) {}

    // Opens the library (once) and finds every function below; false, with error() saying why, when it
    // is not installed or lacks one. No function may be used unless this returned true.
    bool load()
    {
        return m_library.load([this](RuntimeLibrary& library) { QUORTERM_GIO_FUNCTIONS(QUORTERM_GLIB_FIND) });
    }
    const QString& error() const { return m_library.error(); }

    QUORTERM_GIO_FUNCTIONS(QUORTERM_GLIB_POINTER)

private:
    RuntimeLibrary m_library;
};

class SecretLibrary {
public:
    static constexpr const char* fileName = "libsecret-1.so.0";

    explicit SecretLibrary(const char* file = fileName) : m_library(file) {}

    // As GioLibrary::load(), for libsecret and the GIO functions it brings.
    bool load()
    {
        return m_library.load([this](RuntimeLibrary& library) { QUORTERM_SECRET_FUNCTIONS(QUORTERM_GLIB_FIND) });
    }
    const QString& error() const { return m_library.error(); }

    QUORTERM_SECRET_FUNCTIONS(QUORTERM_GLIB_POINTER)

private:
    RuntimeLibrary m_library;
};

#undef QUORTERM_GLIB_FIND
#undef QUORTERM_GLIB_POINTER
