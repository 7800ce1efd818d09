/*
 * Table-driven checks of three static functions of the log handler: how a line gets its program
 * prefix, how Qt message types map to syslog priorities, and which types are shown on stderr. No
 * handler is installed and nothing is logged.
 */
#include "platform/LogHandler.h"

#include <gtest/gtest.h>
#include <syslog.h>

TEST(LogHandler, PrefixRule)
{
    // The prefix is added unless the line already starts with the program name as a whole word.
    // "QuorTerm term wait" therefore stays as it is, while "QuorTermish thing" gets the prefix,
    // and an empty line becomes the prefix alone.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"restart — SIGHUP old shell pid=42", "QuorTerm: restart — SIGHUP old shell pid=42"},
        {"QuorTerm: restart — SIGHUP old shell pid=42", "QuorTerm: restart — SIGHUP old shell pid=42"},
        {"QuorTerm term wait tries=10 window=true w=400.0", "QuorTerm term wait tries=10 window=true w=400.0"},
        {"QuorTerm", "QuorTerm"},
        {"QuorTermish thing", "QuorTerm: QuorTermish thing"},
        {"", "QuorTerm: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogHandler::formatLine(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(LogHandler, SyslogPriorities)
{
    EXPECT_EQ(LogHandler::syslogPriority(QtDebugMsg), LOG_DEBUG);
    EXPECT_EQ(LogHandler::syslogPriority(QtInfoMsg), LOG_INFO);
    EXPECT_EQ(LogHandler::syslogPriority(QtWarningMsg), LOG_WARNING);
    EXPECT_EQ(LogHandler::syslogPriority(QtCriticalMsg), LOG_ERR);
}

// A start is quiet: only what a user should know reaches stderr, unless QUORTERM_DEBUG asks for all.
TEST(LogHandler, StderrGetsWarningsOrEverythingWhenDebugging)
{
    // Four message types times two debug settings, so all eight combinations are listed.
    struct Case {
        QtMsgType type;
        bool debug;
        bool shown;
    } cases[] = {
        {QtDebugMsg, false, false},   {QtInfoMsg, false, false},   {QtWarningMsg, false, true},
        {QtCriticalMsg, false, true}, {QtDebugMsg, true, true},    {QtInfoMsg, true, true},
        {QtWarningMsg, true, true},   {QtCriticalMsg, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogHandler::showsOnStderr(c.type, c.debug), c.shown) << int(c.type) << ' ' << c.debug;
}
