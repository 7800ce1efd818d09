/*
 * Builds ssh command lines and hands them to Run::capture. Both run() overloads end in the one
 * with options, which checks the host and options first, because args() puts them in unchecked. A
 * refused call is answered through the application's event loop, so that answer needs a
 * QCoreApplication whose loop is running.
 */
#include "core/network/SSH.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace {

QString withoutTrailingSlash(QString path)
{
    // A home of "/" becomes empty, so the control path starts with "/.ssh" and not "//.ssh".
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

namespace SSH {

Client Client::system()
{
    return {QStringLiteral("/usr/bin/ssh"), QDir::homePath()};
}

QStringList args(const QString& host, const QString& home)
{
    return {QStringLiteral("-o"),
            QStringLiteral("BatchMode=yes"),
            QStringLiteral("-o"),
            QStringLiteral("ConnectTimeout=6"),
            QStringLiteral("-o"),
            QStringLiteral("ControlMaster=auto"),
            QStringLiteral("-o"),
            QStringLiteral("ControlPath=") + withoutTrailingSlash(home) + QStringLiteral("/.ssh/cm-quorterm-%C"),
            QStringLiteral("-o"),
            QStringLiteral("ControlPersist=600"),
            QStringLiteral("-o"),
            QStringLiteral("ServerAliveInterval=15"),
            QStringLiteral("--"),
            host};
}

QStringList args(const QString& host)
{
    return args(host, QDir::homePath());
}

QStringList args(const QString& host, const QString& home, const Options& options)
{
    QStringList out = args(host, home);
    // Options must stand before "--", since ssh takes what follows as destination and command.
    // Inserting at `end + i` keeps their order, so "-p" is still followed by its port.
    const qsizetype end = out.indexOf(QStringLiteral("--"));
    const QStringList extra = options.args();
    for (qsizetype i = 0; i < extra.size(); ++i)
        out.insert(end + i, extra[i]);
    return out;
}

void run(const Client& client, const QString& host, const QString& command, double timeout, QObject* context,
         Run::Completion done)
{
    run(client, host, Options{}, command, timeout, context, std::move(done));
}

void run(const Client& client, const QString& host, const Options& options, const QString& command, double timeout,
         QObject* context, Run::Completion done)
{
    if (!isSafeHost(host) || !isSafe(options)) {
        // Queued, so the caller never sees its answer from inside the call.
        const QPointer<QObject> guard(context);
        // The guard is null both when no context was given and when the context has died. This
        // flag tells the two apart, so a call without a context still gets its answer.
        const bool bound = context != nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, bound, done = std::move(done)] {
                if (done && (!bound || guard))
                    done({QStringLiteral("invalid host"), false});
            },
            Qt::QueuedConnection);
        return;
    }
    Run::capture(client.ssh, args(host, client.home, options) << command, timeout, afterExit, context, std::move(done));
}

} // namespace SSH
