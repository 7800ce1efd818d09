#include "core/network/SSH.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

int milliseconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return int(std::min(seconds * 1000.0, 24.0 * 3600 * 1000));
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

void run(const Client& client, const QString& host, const QString& command, double timeout, QObject* context,
         Run::Completion done)
{
    const QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    // Always queued, so a caller never sees its answer from inside the call (a launch failure is
    // reported from within QProcess::start()).
    auto finish = [guard, bound, done = std::move(done)](const Run::Result& result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, bound, done, result] {
                if (done && (!bound || guard))
                    done(result);
            },
            Qt::QueuedConnection);
    };
    if (!isSafeHost(host)) {
        finish({QStringLiteral("invalid host"), false});
        return;
    }

    // The process belongs to the application, not to the caller: a poll under way when its widget goes is
    // left to end by itself or at its time-out, and its answer is dropped.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(client.ssh);
    process->setArguments(args(host, client.home) << command);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    auto timedOut = std::make_shared<bool>(false);
    auto* term = new QTimer(process);
    term->setSingleShot(true);
    QObject::connect(term, &QTimer::timeout, process, [process, timedOut] {
        *timedOut = true;
        process->terminate();
        QTimer::singleShot(milliseconds(killGrace), process, [process] { process->kill(); });
    });

    QObject::connect(process, &QProcess::finished, process,
                     [process, timedOut, finish](int exitCode, QProcess::ExitStatus status) {
                         const QString out = QString::fromUtf8(process->readAll());
                         process->deleteLater();
                         finish({out, !*timedOut && status == QProcess::NormalExit && exitCode == 0});
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash or a kill still ends in finished()
        const QString why = process->errorString();
        process->deleteLater();
        finish({why, false});
    });
    term->start(milliseconds(timeout));
    process->start();
}

} // namespace SSH
