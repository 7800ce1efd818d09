/*
 * Sends the process's Qt log messages to syslog and some of them to stderr as well. install()
 * reads the debug switch once, opens syslog and hands handler() to Qt; from then on each message
 * passes through formatLine(), syslogPriority() and showsOnStderr().
 */
#include "platform/LogHandler.h"

#include <QByteArray>
#include <cstdio>
#include <syslog.h>

namespace LogHandler {

namespace {
const QString kProgram = QStringLiteral("QuorTerm");
bool g_debug = false;

void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray line = formatLine(message).toUtf8();
    // The text is passed as an argument because a percent sign in it would otherwise be read as a
    // format directive.
    syslog(syslogPriority(type), "%s", line.constData());
    if (showsOnStderr(type, g_debug)) {
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
    if (type == QtFatalMsg)
        std::abort();
}
} // namespace

QString formatLine(const QString& message)
{
    // "QuorTerm" followed by a separator (or nothing) counts as already prefixed; "QuorTermX" does not.
    if (message.startsWith(kProgram)) {
        const qsizetype n = kProgram.size();
        // The size test comes first: for the bare 8-character name, at(8) would be out of range.
        if (message.size() == n || message.at(n) == QLatin1Char(':') || message.at(n) == QLatin1Char(' '))
            return message;
    }
    return kProgram + QStringLiteral(": ") + message;
}

int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_NOTICE;
}

bool showsOnStderr(QtMsgType type, bool debug)
{
    return debug || type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
}

bool debugFromEnvironment()
{
    return qEnvironmentVariable("QUORTERM_DEBUG") == QStringLiteral("1");
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Set before the handler is installed, since handler() reads it for each message.
    g_debug = debugFromEnvironment();
    openlog("quorterm", LOG_PID, LOG_USER);
    qInstallMessageHandler(handler);
}

} // namespace LogHandler
