// The prompt's signal-bars file: one digit, written at once when it changes, at most every 10 s when it
// does not, and the worst bars of the widgets still reporting.
#include "core/network/PulseBarsFile.h"

#include "core/base/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using PulseBarsFile::Clock;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Writes through `writer` and tells whether the file was (re)written: the test removes it first.
bool wrote(PulseBarsFile::Writer& writer, const QString& path, int value, Clock::time_point at, const void* source)
{
    QFile::remove(path);
    writer.write(value, path, at, source);
    return QFileInfo::exists(path);
}

} // namespace

TEST(PulseBarsFile, LivesInTheStateFolder)
{
    EXPECT_EQ(PulseBarsFile::url(), AppIdentity::stateFolder() + QStringLiteral("/pulse-bars"));
}

TEST(PulseBarsFile, WritesOneDigitAndSkipsAnUnchangedOneForTenSeconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/state/pulse-bars"));
    PulseBarsFile::Writer writer;
    const int widget = 0;
    const Clock::time_point t = Clock::now();
    struct Step {
        const char* name;
        int value;
        Clock::duration at;
        bool written;
    };
    const Step steps[] = {
        {"out of range", 5, 0s, false},
        {"negative", -1, 0s, false},
        {"first value, folder created", 3, 0s, true},
        {"same value 9.9 s later", 3, 9900ms, false},
        {"same value 10 s later", 3, 10s, true},
        {"new value one second later", 2, 11s, true},
        {"4", 4, 12s, true},
    };
    for (const Step& s : steps)
        EXPECT_EQ(wrote(writer, path, s.value, t + s.at, &widget), s.written) << s.name;
    EXPECT_EQ(contents(path), QByteArray("4"));
}

TEST(PulseBarsFile, TwoWidgetsShowTheWorstBarsWithoutFlipping)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pulse-bars"));
    const QString other = dir.filePath(QStringLiteral("other/pulse-bars"));
    PulseBarsFile::Writer writer;
    const int a = 0;
    const int b = 0;
    const Clock::time_point t = Clock::now();

    writer.write(4, path, t, &a);
    EXPECT_EQ(contents(path), "4");
    writer.write(1, path, t + 1s, &b);
    EXPECT_EQ(contents(path), "1");
    // Each widget reports every cycle; the file keeps the worst and is not rewritten within 10 s.
    for (int cycle = 2; cycle < 9; ++cycle) {
        EXPECT_FALSE(wrote(writer, path, cycle % 2 ? 4 : 1, t + std::chrono::seconds(cycle), cycle % 2 ? &a : &b));
    }
    // The record is kept per file: another file is not held back by this one.
    writer.write(4, other, t + 9s, &a);
    EXPECT_EQ(contents(other), "4");
    // The worse widget stops: the other's bars reach the file at its next report.
    writer.release(path, &b);
    writer.write(4, path, t + 10s, &a);
    EXPECT_EQ(contents(path), "4");
    // A widget that stopped without a word no longer counts once it has been silent too long.
    writer.write(0, path, t + 11s, &b);
    EXPECT_EQ(contents(path), "0");
    writer.write(4, path, t + 11s + PulseBarsFile::staleAfter + 1s, &a);
    EXPECT_EQ(contents(path), "4");
}
