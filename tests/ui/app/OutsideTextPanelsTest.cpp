// Every panel that shows text from outside the program (a repository's commits, process names, the
// clipboard, a network map's devices, a player's tags, a chat service's answers, an IRC server's lines)
// shows it cleaned by the one cleaner: no escape sequence or its remainder, no bidi control that
// reorders what is read, no line break in a one-line text. Each row goes through the reading the panel
// itself uses for what it shows.
#include "core/chat/GrokChat.h"
#include "core/chat/IrcSession.h"
#include "core/media/NowPlaying.h"
#include "core/system/ClipboardWatcher.h"
#include "core/system/GitPulse.h"
#include "core/system/NetworkMap.h"
#include "core/system/ProcessList.h"
#include "support/TestLoop.h"
#include "ui/media/NowPlayingWidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Puts the subject into a log line behind a short hash, as the parser expects. value(0) gives an
// empty string when no line is read, so a failed parse shows up as a mismatch instead of a crash.
QString gitPulse(const QString& subject)
{
    return GitPulse::subjects(QStringLiteral("1a2b3c4 ") + subject + u'\n').value(0);
}

QString processes(const QString& name)
{
    // The row's command column, after pid, share and memory.
    const QString row = ProcessList::rows(QStringLiteral("4242 97.5 2048 ") + name + u'\n').value(0);
    // Cuts the row where COMMAND starts in the header, which relies on rows and header sharing the
    // same column layout.
    return row.mid(ProcessList::header.indexOf(QStringLiteral("COMMAND")));
}

QString clipboard(const QString& copied)
{
    return ClipboardWatcher::displayText(copied);
}

QString networkMap(const QString& hostname)
{
    const QJsonObject device{{"hostname", hostname}, {"managementAddress", "10.0.0.7"}};
    const QJsonObject project{{"name", "lab"}, {"scan", QJsonObject{{"devices", QJsonArray{device}}}}};
    const auto read = NetworkMap::parseProject(QJsonDocument(project).toJson(), QStringLiteral("lab.topolyx"));
    return read && !read->rows.isEmpty() ? read->rows[0].name : QStringLiteral("<none>");
}

QString nowPlaying(const QString& artist)
{
    PlayerAnswer answer;
    answer.status = QStringLiteral("Playing");
    answer.metadata[QStringLiteral("xesam:title")] = QStringLiteral("Song");
    // The artist is a list of strings in the player's metadata, even when there is just one.
    answer.metadata[QStringLiteral("xesam:artist")] = QStringList{artist};
    return NowPlayingWidget::oneLine(NowPlaying::trackFrom(answer).artist);
}

// Builds a successful reply with a single choice, then takes it through both steps, answer() and
// kept(), before reading the text.
QString grok(const QString& content)
{
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    const QByteArray body =
        QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}}).toJson();
    return GrokChat::kept(GrokChat::answer(200, body)).text;
}

// The transcript row of a server line: a message, and a numeric the session has no rule for.
QString irc(const QString& line)
{
    // The line is handed directly to the session, so no server has to answer; names under .invalid
    // never resolve.
    IrcSession session(IrcConfig{QStringLiteral("irc.invalid"), 6697, QStringLiteral("me"), {"#a"}});
    session.handleServerLine(line);
    return session.rows().isEmpty() ? QStringLiteral("<none>") : session.rows().last().text;
}

// The colon before the text marks the last IRC parameter, which may contain spaces. The resulting
// row starts with the sender, as in "<nick> RED plain".
QString ircMessage(const QString& text)
{
    return irc(QStringLiteral(":nick!u@h PRIVMSG #a :") + text);
}

QString ircNumeric(const QString& text)
{
    return irc(QStringLiteral(":srv 372 me :") + text);
}

} // namespace

TEST(OutsideTextPanels, EveryPanelShowsOutsideTextCleaned)
{
    struct Case {
        const char* panel;
        std::function<QString(const QString&)> shows;
        QString outside;
        QString shown;
    };
    // U+202E makes the text after it read right to left until U+202C ends it. Cleaning drops both
    // controls and leaves the letters in stored order: "Invoice exe.pdf ready".
    const QString rlo = QStringLiteral("Invoice \u202Eexe.pdf\u202C ready");
    // Two kinds of sequence: colour codes around RED, and a title command ended by BEL. The word
    // "title" belongs to the command and must vanish with it, which leaves "RED plain".
    const QString escapes = QStringLiteral("\x1b[31mRED\x1b[0m \x1b]0;title\x07plain");
    const QString lines = QStringLiteral("first\r\nsecond");
    // Line breaks depend on the panel: the clipboard marks them with ⏎, now playing turns them
    // into a space, and grok keeps them as a plain \n. A name made up of nothing but bidi controls
    // becomes "?" rather than an empty cell. In the action row the literal is split after \x01,
    // because the A and C of ACTION are hex digits and would be read into the escape.
    const Case cases[] = {
        {"git pulse, bidi", gitPulse, rlo, QStringLiteral("1a2b3c4 Invoice exe.pdf ready")},
        {"git pulse, escapes", gitPulse, escapes, QStringLiteral("1a2b3c4 RED plain")},
        {"processes, bidi", processes, QStringLiteral("\u202Etxt.exe"), QStringLiteral("txt.exe")},
        {"processes, escapes", processes, escapes, QStringLiteral("RED plain")},
        {"processes, only bidi controls", processes, QStringLiteral("\u202E\u202D"), QStringLiteral("?")},
        {"clipboard, bidi", clipboard, rlo, QStringLiteral("Invoice exe.pdf ready")},
        {"clipboard, escapes", clipboard, escapes, QStringLiteral("RED plain")},
        {"clipboard, lines", clipboard, lines, QStringLiteral("first ⏎ second")},
        {"network map, bidi", networkMap, QStringLiteral("printer\u202Egnp.exe"), QStringLiteral("printergnp.exe")},
        {"network map, escapes", networkMap, escapes, QStringLiteral("RED plain")},
        {"now playing, bidi", nowPlaying, QStringLiteral("\u202EATSIT"), QStringLiteral("ATSIT")},
        {"now playing, escapes", nowPlaying, escapes, QStringLiteral("RED plain")},
        {"now playing, lines", nowPlaying, QStringLiteral("first\r\nsecond\u2028third"),
         QStringLiteral("first second third")},
        {"grok, bidi", grok, rlo, QStringLiteral("Invoice exe.pdf ready")},
        {"grok, escapes", grok, escapes, QStringLiteral("RED plain")},
        {"grok, lines stay", grok, lines, QStringLiteral("first\nsecond")},
        {"irc message, bidi", ircMessage, rlo, QStringLiteral("<nick> Invoice exe.pdf ready")},
        {"irc message, escapes", ircMessage, escapes, QStringLiteral("<nick> RED plain")},
        {"irc numeric, escapes", ircNumeric, escapes, QStringLiteral("RED plain")},
        {"irc numeric, bidi", ircNumeric, rlo, QStringLiteral("Invoice exe.pdf ready")},
        {"irc action, bidi", ircMessage,
         QStringLiteral("\x01"
                        "ACTION ") +
             rlo + u'\x01',
         QStringLiteral("* nick Invoice exe.pdf ready")},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the panel name tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.shows(c.outside), c.shown) << c.panel;
}
