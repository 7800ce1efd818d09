#pragma once
// libsecret and the GIO under it, opened when the keyring is first asked for instead of linked into the
// program: with GObject, libmount, libselinux and libffi they were mapped and relocated before every
// first window. GLib itself stays linked (the toolkit loads it anyway). Each table is made where it is
// used; the libraries stay loaded.
#include "platform/RuntimeLibrary.h"

// GLib's headers use `signals` as a member name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

// libsecret's functions, and the GIO and GObject ones the store calls, found through libsecret's handle
// (they are its dependencies).
#define QUORTERM_SECRET_FUNCTIONS(X)                                                                                   \
    X(g_bus_get_sync)                                                                                                  \
    X(g_dbus_connection_call_sync)                                                                                     \
    X(g_object_unref)                                                                                                  \
    X(secret_password_clearv_sync)                                                                                     \
    X(secret_password_lookupv_binary_sync)                                                                             \
    X(secret_password_searchv_sync)                                                                                    \
    X(secret_password_storev_binary_sync)                                                                              \
    X(secret_retrievable_get_attributes)                                                                               \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)

class SecretLibrary {
public:
    // The name the system's libsecret is opened by (its soname).
    static constexpr const char* fileName = "libsecret-1.so.0";

    explicit SecretLibrary(const char* file = fileName) : m_library(file) {}

    // Opens the library (once) and finds every function below; false, with error() saying why, when it
    // is not installed or lacks one. No function may be used unless this returned true.
    bool load()
    {
        return m_library.load([this](RuntimeLibrary& library) {
        // The argument names a member and a function: it cannot be parenthesised.
        // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_SECRET_FIND(name) library.find(name, #name);
            QUORTERM_SECRET_FUNCTIONS(QUORTERM_SECRET_FIND)
#undef QUORTERM_SECRET_FIND
            // NOLINTEND(bugprone-macro-parentheses)
        });
    }
    const QString& error() const
    {
        return m_library.error();
    }

    // The argument names a function and a member: it cannot be parenthesised.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORTERM_SECRET_POINTER(name) decltype(&::name) name = nullptr;
    QUORTERM_SECRET_FUNCTIONS(QUORTERM_SECRET_POINTER)
#undef QUORTERM_SECRET_POINTER
    // NOLINTEND(bugprone-macro-parentheses)

private:
    RuntimeLibrary m_library;
};
