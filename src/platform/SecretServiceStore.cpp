/*
 * Stores, reads, removes and lists secrets through libsecret, one item per service and account,
 * with calls that block until the desktop's secret service replies. Each operation first passes
 * serviceAnswers(), then opens a function table of its own, and only then builds the attributes
 * and calls the library. The outcome of a failed check is shared by all stores in the process, so
 * one silent service does not make every operation wait. write() goes through remove() before it
 * stores.
 */
#include "platform/SecretServiceStore.h"

#include "platform/SecretLibrary.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The name query is answered by the bus itself, while activation has to wait for a service to
// start, hence the longer limit.
constexpr int nameQueryTimeoutMs = 1000;
constexpr int activationTimeoutMs = 3000;
// After a service did not answer, operations fail at once for this long instead of waiting again.
constexpr auto quietAfterFailure = std::chrono::seconds(30);
constexpr const char* secretsBusName = "org.freedesktop.secrets";

const SecretSchema* schema()
{
    // Built once, on first use, and static so that the returned pointer stays valid for the whole
    // run.
    static const SecretSchema value = [] {
        // Zeroing matters: libsecret reads the attribute list up to the first entry with a null
        // name.
        SecretSchema s{};
        s.name = SecretServiceStore::schemaName;
        s.flags = SECRET_SCHEMA_NONE; // lookups match the schema name too, so only our items are seen
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &value;
}

// The attribute table of one query; the bytes it points into live as long as it does.
class Attributes {
public:
    // The table is made without free functions, so it only borrows the keys and values: the
    // literals are static and the values belong to the two byte arrays.
    Attributes(const QString& service, const std::optional<QString>& account)
        : m_service(service.toUtf8()), m_account(account.value_or(QString()).toUtf8()),
          m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("service"), m_service.data());
        // No account leaves the key out, so the query matches every account of the service; an
        // empty account is still a value to match.
        if (account)
            g_hash_table_insert(m_table, const_cast<char*>("account"), m_account.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

private:
    QByteArray m_service;
    QByteArray m_account;
    GHashTable* m_table;
};

// Owns the GError a GLib call may hand back. GLib expects the pointer to be null when a call
// starts, so clear() has to come between two calls that share one object.
class Error {
public:
    ~Error() { clear(); }
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    QString message() const { return m_error ? QString::fromUtf8(m_error->message) : QString(); }
    void clear()
    {
        if (m_error)
            g_error_free(m_error);
        m_error = nullptr;
    }

private:
    GError* m_error = nullptr;
};

// GLib would fall back to launching a private bus through dbus-launch; that bus has no keyring and
// outlives us, so without a bus we give up instead.
bool sessionBusConfigured()
{
    // Without the variable, the socket in the runtime directory counts:
    // XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/bus.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The libraries for one operation (opened once per run, then found again); null, with `why` saying so,
// when they are not installed.
std::unique_ptr<SecretLibrary> openLibrary(QString* why)
{
    auto library = std::make_unique<SecretLibrary>();
    if (library->load())
        return library;
    if (why)
        *why = library->error();
    return nullptr;
}

// Calls a method of the bus daemon itself, not of the secret service. The call takes over the
// floating `arguments`; the caller must unref the reply, which is null when `error` is set.
GVariant* callBus(const SecretLibrary& secret, GDBusConnection* bus, const char* method, GVariant* arguments,
                  const GVariantType* reply, int timeoutMs, Error& error)
{
    return secret.g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", method, arguments, reply, G_DBUS_CALL_FLAGS_NONE,
                                              timeoutMs, nullptr, error.out());
}

// Tells whether the secret service is running or can be started. `why` must not be null here, and
// is written only on failure.
bool askBus(const SecretLibrary& secret, QString* why)
{
    if (!sessionBusConfigured()) {
        *why = QStringLiteral("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        return false;
    }
    Error error;
    GDBusConnection* bus = secret.g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out());
    if (!bus) {
        *why = QStringLiteral("the session bus cannot be reached: ") + error.message();
        return false;
    }
    // Stays FALSE when the query itself fails, so that case also goes on to try activation.
    gboolean owned = FALSE;
    if (GVariant* reply = callBus(secret, bus, "NameHasOwner", g_variant_new("(s)", secretsBusName),
                                  G_VARIANT_TYPE("(b)"), nameQueryTimeoutMs, error)) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    // The same object is handed to the second call, which needs it empty.
    error.clear();
    bool answers = owned;
    if (!answers) {
        GVariant* reply = callBus(secret, bus, "StartServiceByName", g_variant_new("(su)", secretsBusName, 0U),
                                  G_VARIANT_TYPE("(u)"), activationTimeoutMs, error);
        // Any reply will do: the bus also replies when the service came up after the first query.
        answers = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
        else
            *why = QStringLiteral("no secret service (%1) on the session bus: %2")
                       .arg(QString::fromLatin1(secretsBusName), error.message());
    }
    // The session connection is shared within the process; this drops only our reference.
    secret.g_object_unref(bus);
    return answers;
}

// Account "bob" of service "mail" becomes "QuorTerm: bob (mail)". Passing both to one arg() call
// keeps a "%2" inside the account from being replaced.
QByteArray label(const QString& service, const QString& account)
{
    return QStringLiteral("QuorTerm: %1 (%2)").arg(account, service).toUtf8();
}

} // namespace

SecretServiceStore::SecretServiceStore(const QString& service) : m_service(service) {}

// Only failures are remembered; after a success the next operation asks the bus again. `why` may
// be null.
bool SecretServiceStore::serviceAnswers(QString* why)
{
    // Static, so every store and thread shares one quiet period.
    static QMutex mutex;
    static std::optional<Clock::time_point> quietUntil;
    static QString quietReason;
    {
        QMutexLocker lock(&mutex);
        // After a failure at second 100, a call at 110 fails at once with the stored reason, and
        // one at 130 asks again.
        if (quietUntil && Clock::now() < *quietUntil) {
            if (why)
                *why = quietReason;
            return false;
        }
    }
    // The lock is not held from here on, because the two bus calls alone may take 1000 + 3000 ms.
    // Threads may therefore ask at the same time, and the last to finish sets the state.
    QString reason;
    const std::unique_ptr<SecretLibrary> secret = openLibrary(&reason);
    // A library that does not load counts as a failure too and starts the quiet period; `reason`
    // comes from whichever step failed.
    const bool answers = secret && askBus(*secret, &reason);
    QMutexLocker lock(&mutex);
    if (answers) {
        quietUntil.reset();
    } else {
        quietUntil = Clock::now() + quietAfterFailure;
        quietReason = reason;
        if (why)
            *why = reason;
    }
    return answers;
}

std::optional<QByteArray> SecretServiceStore::read(const QString& account)
{
    // No service, a failed lookup and no such item all come back as nullopt; only the failed
    // lookup is logged here.
    const std::unique_ptr<SecretLibrary> secret = serviceAnswers() ? openLibrary(nullptr) : nullptr;
    if (!secret)
        return std::nullopt;
    Attributes attributes(m_service, account);
    Error error;
    SecretValue* value =
        secret->secret_password_lookupv_binary_sync(schema(), attributes.table(), nullptr, error.out());
    if (error)
        qWarning("QuorTerm keyring: could not read the secret for %s: %s", qPrintable(account),
                 qPrintable(error.message()));
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret->secret_value_get(value, &length);
    // The bytes belong to `value`, so they are copied before it is released; the explicit length
    // keeps zero bytes.
    QByteArray data(bytes, qsizetype(length));
    secret->secret_value_unref(value);
    return data;
}

KeychainStore::Status SecretServiceStore::write(const QString& account, const QByteArray& data)
{
    QString why;
    // `why` is filled by whichever of the two steps fails.
    const std::unique_ptr<SecretLibrary> secret = serviceAnswers(&why) ? openLibrary(&why) : nullptr;
    if (!secret) {
        qWarning("QuorTerm keyring: the secret for %s was not stored: %s", qPrintable(account), qPrintable(why));
        return failure;
    }
    // A store replaces an item with the same attributes in its collection only; removing first also clears
    // a copy the user moved to another collection, which lookups could otherwise still find.
    remove(account);
    // The result of remove() is not looked at: a failure there is logged and the store is still
    // tried.
    Attributes attributes(m_service, account);
    SecretValue* value = secret->secret_value_new(data.constData(), data.size(), "text/plain");
    Error error;
    const gboolean stored =
        secret->secret_password_storev_binary_sync(schema(), attributes.table(), SECRET_COLLECTION_DEFAULT,
                                                   label(m_service, account).constData(), value, nullptr, error.out());
    // Released before the result is checked, so both ways out are covered.
    secret->secret_value_unref(value);
    if (!stored) {
        qWarning("QuorTerm keyring: the secret for %s was not stored: %s", qPrintable(account),
                 qPrintable(error.message()));
        return failure;
    }
    return success;
}

KeychainStore::Status SecretServiceStore::remove(const QString& account)
{
    QString why;
    const std::unique_ptr<SecretLibrary> secret = serviceAnswers(&why) ? openLibrary(&why) : nullptr;
    if (!secret) {
        qWarning("QuorTerm keyring: the secret for %s was not removed: %s", qPrintable(account), qPrintable(why));
        return failure;
    }
    Attributes attributes(m_service, account);
    Error error;
    secret->secret_password_clearv_sync(schema(), attributes.table(), nullptr, error.out());
    if (error) { // false without an error only means there was nothing to remove
        qWarning("QuorTerm keyring: the secret for %s was not removed: %s", qPrintable(account),
                 qPrintable(error.message()));
        return failure;
    }
    return success;
}

QStringList SecretServiceStore::accounts()
{
    const std::unique_ptr<SecretLibrary> secret = serviceAnswers() ? openLibrary(nullptr) : nullptr;
    if (!secret)
        return {};
    // Without an account the search covers the whole service; SECRET_SEARCH_ALL asks for all
    // matches instead of just one.
    Attributes attributes(m_service, std::nullopt);
    Error error;
    GList* items =
        secret->secret_password_searchv_sync(schema(), attributes.table(), SECRET_SEARCH_ALL, nullptr, error.out());
    if (error)
        qWarning("QuorTerm keyring: could not list the stored secrets: %s", qPrintable(error.message()));
    // After an error `items` is null and the list stays empty. An account found in two collections
    // is listed twice.
    QStringList names;
    for (GList* item = items; item; item = item->next) {
        // The search answers with retrievable items only (its type check would need GObject linked).
        GHashTable* found = secret->secret_retrievable_get_attributes(static_cast<SecretRetrievable*>(item->data));
        if (!found)
            continue;
        // The string belongs to `found`, so it is copied before the table is released.
        if (const auto* account = static_cast<const char*>(g_hash_table_lookup(found, "account")))
            names.append(QString::fromUtf8(account));
        g_hash_table_unref(found);
    }
    // Frees the list and drops the reference on each item, using the g_object_unref found at run
    // time.
    g_list_free_full(items, secret->g_object_unref);
    return names;
}
