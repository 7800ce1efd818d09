// Drives one IRC session's state machine with arbitrary server lines, framed as its reader frames them,
// and typed lines (those that begin "> ") through the channel box. No socket: what the session would send
// is refused as "not connected", so every reply path runs too. The transcript, the joined channels and
// the state stay within their bounds.
#include "core/chat/IrcParser.h"
#include "core/chat/IrcSession.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void application()
{
    static int argc = 1;
    static char name[] = "irc_session_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    IrcConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = 6667;
    config.nick = QStringLiteral("quor");
    config.channels = {QStringLiteral("#quorterm"), QStringLiteral("&local")};
    config.tls = false;
    IrcSession session(config, {{}, [] { return 0.5; }});

    IrcReadBuffer buffer{QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) + "\r\n"};
    for (const QString& line : IrcParser::drainLines(buffer)) {
        if (line.startsWith(u"> "))
            session.dispatchUserLine(line.mid(2));
        else
            session.handleServerLine(line);
        require(session.rows().size() <= IrcConfig::maxScrollback);
        require(session.joined().size() <= IrcSession::maxJoined);
        for (const IrcTranscriptRow& row : session.rows())
            require(!row.text.contains(u'\n') && !row.text.contains(u'\r'));
    }
    session.disconnect();
    require(!session.wanted());
    return 0;
}
