#include "core/system/ProcessList.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// What procps' ps prints when given the other platform's BSD arguments (exit status 1).
const QString psUsageError =
    QStringLiteral("error: unsupported SysV option\n\nUsage:\n ps [options]\n\n Try 'ps --help "
                   "<simple|list|output|threads|misc|all>'\n  or 'ps --help <s|l|o|t|m|a>'\n "
                   "for additional help text.\n\nFor more details see ps(1).\n");

} // namespace

TEST(ProcessList, FormatsALineIntoAlignedColumns)
{
    struct Case {
        const char* line;
        std::optional<QString> row;
    };
    const Case cases[] = {
        {"  512 12.5 204800 zsh", QStringLiteral("   512   12.5   200M  zsh")},
        {"1234567 0.0 20480 init", QStringLiteral("1234567    0.0    20M  init")},
        {"42 1.0 1024 Web Content", QStringLiteral("    42    1.0     1M  Web Content")},
        {"42 1.0 lots kworker", QStringLiteral("    42    1.0     0M  kworker")},
        {"42 1.0 1024", std::nullopt},
        {"42 1.0 1024 ", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessList::row(QString::fromUtf8(c.line)), c.row) << c.line;
    // The header lines up with the rows: the command starts after 6 + 1 + 6 + 1 + 6 + 2 characters.
    EXPECT_EQ(ProcessList::header.indexOf(QStringLiteral("COMMAND")), 22);
    EXPECT_EQ(ProcessList::row(QStringLiteral("1 2 3 zsh"))->indexOf(QStringLiteral("zsh")), 22);
}

TEST(ProcessList, KeepsTheFormattedOnesOfTheFirstTwelveLines)
{
    QString output;
    for (int i = 0; i < 40; ++i)
        output += QStringLiteral("%1 1.0 1024 proc%1\n").arg(i);
    const QStringList rows = ProcessList::rows(output);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_TRUE(rows.front().endsWith(QStringLiteral("proc0")));
    EXPECT_TRUE(rows.back().endsWith(QStringLiteral("proc11")));

    // A three-field line is dropped; the other lines of the first twelve stay.
    const QStringList mixed = ProcessList::rows(QStringLiteral("1 2.0 1024 a\n\n2 3.0 2048\n3 4.0 4096 c\n"));
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_TRUE(mixed[1].endsWith(QStringLiteral("  c")));
}

TEST(ProcessList, AFailedRunShowsItsFailureNotItsErrorTextAsProcesses)
{
    // The error and usage lines split into four words or more, yet none of them is a process.
    ASSERT_FALSE(ProcessList::rows(psUsageError).isEmpty());
    const ProcessList::Outcome failed = ProcessList::read({psUsageError, false});
    EXPECT_TRUE(failed.rows.isEmpty());
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(*failed.failure, QStringLiteral("No process list.\nerror: unsupported SysV option"));
    EXPECT_EQ(*ProcessList::read({QString(), false}).failure, QStringLiteral("No process list."));

    const ProcessList::Outcome ok = ProcessList::read({QStringLiteral(" 7 0.5 2048 zsh\n"), true});
    EXPECT_EQ(ok.failure, std::nullopt);
    EXPECT_EQ(ok.rows, QStringList{QStringLiteral("     7    0.5     2M  zsh")});
}
