#include "core/term/SessionLog.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

TEST(SessionLogNames, Sanitize)
{
    struct Case {
        QString input;
        QString fallback;
        qsizetype maxLength;
        QString expected;
    };
    const Case cases[] = {
        {"first last", "User", 48, "first_last"},
        {"My Mac (2)", "Host", 48, "My_Mac_2"},
        {"     ", "Host", 48, "Host"},
        {"____", "Host", 48, "Host"},
        {"", "User", 48, "User"},
        {"  \n padded\t ", "User", 48, "padded"},
        {"web-01.example.com", "Host", 48, "web-01.example.com"},
        {"a_b", "User", 48, "a_b"},                   // the underscore itself is replaced, by one "_"
        {"a__b", "User", 48, "a_b"},                  // a run gives one "_"
        {"a/:*?b", "User", 48, "a_b"},                // runs of any other characters too
        {"__x__", "User", 48, "x"},                   // no "_" at either end
        {"Jürgen Øster", "User", 48, "Jürgen_Øster"}, // letters of any script
        {"東京 サーバー", "Host", 48, "東京_サーバー"},
        {"café", "User", 48, "café"},                   // precomposed
        {"cafe\u0301", "User", 48, "cafe\u0301"},       // combining accent stays with its letter
        {"n\u0661\u0662", "User", 48, "n\u0661\u0662"}, // numbers of any script
        {"😀bob", "User", 48, "bob"},                    // a symbol becomes "_", which is trimmed
        {"../../etc", "Host", 48, ".._.._etc"},         // no path separator can survive
        {"abcdefghij", "User", 4, "abcd"},
        {"ab cdefgh", "User", 3, "ab"}, // cut at "ab_", then the trailing "_" goes
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionLog::sanitize(c.input, c.fallback, c.maxLength).toStdString(), c.expected.toStdString())
            << c.input.toStdString();

    const QString longName(100, u'a');
    EXPECT_EQ(SessionLog::sanitize(longName, "User", SessionLog::maxNamePartLength), QString(48, u'a'));
}

TEST(SessionLogNames, FileName)
{
    struct Case {
        QString user;
        QString host;
        QDateTime when;
        QString expected;
    };
    const Case cases[] = {
        {"operator", "workstation", at(2026, 3, 1, 14, 25, 1), "operator_workstation_2026-03-01_142501.txt"},
        {"first last", "My Mac (2)", at(2031, 12, 31, 23, 59, 59), "first_last_My_Mac_2_2031-12-31_235959.txt"},
        {"", "   ", at(2026, 1, 2, 3, 4, 5), "User_Host_2026-01-02_030405.txt"},
        {"root", "db.prod:22", at(999, 9, 9, 0, 0, 0), "root_db.prod_22_0999-09-09_000000.txt"},
        {"u", "h", QDateTime(), "u_h_0000-00-00_000000.txt"}, // nothing the calendar can give counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionLog::makeFilename(c.user, c.host, c.when).toStdString(), c.expected.toStdString());
}

TEST(SessionLogNames, HeaderLines)
{
    const QString header = SessionLog::header("first last", "My Mac (2)", at(2026, 3, 1, 9, 5, 7));
    EXPECT_EQ(header.toStdString(), "# QuorTerm session log\n"
                                    "# User: first last\n"
                                    "# Host: My Mac (2)\n"
                                    "# Login date: 2026-03-01\n"
                                    "# Login time: 09:05:07\n"
                                    "# Local only \u2014 never uploaded by QuorTerm.\n"
                                    "\n");
}

TEST(SessionLogNames, HeaderCannotBeForgedByTheHost)
{
    struct Case {
        QString host;
        QString shown;
    };
    // The host can come from a remote shell's report: nothing in it may start a header line.
    const Case cases[] = {
        {"evil\n# User: root", "evil# User: root"},
        {"evil\r\n# Login date: 1999-01-01", "evil# Login date: 1999-01-01"},
        {"a\u2028b\u2029c\u0085d", "abcd"},
        {"bell\x07\x1b[31mred", "bell[31mred"},
        {"plain-host.lan", "plain-host.lan"},
        {"Büro Mac", "Büro Mac"},
    };
    for (const Case& c : cases) {
        const QStringList lines = SessionLog::header("u", c.host, at(2026, 1, 1, 0, 0, 0)).split(u'\n');
        ASSERT_EQ(lines.size(), 8) << c.host.toStdString(); // seven lines, each ended by a line feed
        EXPECT_EQ(lines[2].toStdString(), ("# Host: " + c.shown).toStdString());
        EXPECT_EQ(lines[3], QStringLiteral("# Login date: 2026-01-01"));
    }
    const QStringList lines = SessionLog::header("me\nroot", "h", at(2026, 1, 1, 0, 0, 0)).split(u'\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1], QStringLiteral("# User: meroot"));
}
