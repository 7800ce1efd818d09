// The program's own copy on the test display's clipboard, read by other programs as users run them: xclip,
// and a reader of python-xlib's that can vanish in the middle of a transfer.
#include "platform/X11ClipboardOwner.h"

#include "support/TestLoop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

QByteArray numberedLines(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 32);
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + QByteArray::number(line) + " of the program's copy\n";
    text.truncate(bytes);
    return text;
}

bool hasXclip()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
}

QStringList xclipOut()
{
    return {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
}

// tests/fixtures/clipboard/clipboard-reader.py with Debian's own Python, which python3-xlib serves.
void startPythonReader(QProcess& process, const QStringList& args = {})
{
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(QUORTERM_FIXTURES "/clipboard/clipboard-reader.py")} + args);
}

// What a reader wrote and how it ended; empty when it did not end within the wait.
struct Read {
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

// The owner serves on its own thread: this one may simply wait.
Read finish(QProcess& process, int timeoutMs = 60000)
{
    Read read;
    read.ended = process.waitForFinished(timeoutMs);
    if (!read.ended) {
        process.kill();
        process.waitForFinished();
        return read;
    }
    read.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    read.out = process.readAllStandardOutput();
    read.errors = process.readAllStandardError();
    return read;
}

Read readWith(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    return finish(process);
}

// Starts xclip and kills it once an increment of its transfer has gone out; true when it was killed before
// the transfer's end (it may have been read whole first, on a quick machine).
bool killXclipMidway(X11ClipboardOwner& owner)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    const quint64 before = owner.increments();
    xclip.start(QStringLiteral("xclip"), xclipOut());
    if (!xclip.waitForStarted())
        return false;
    const auto pid = pid_t(xclip.processId());
    QElapsedTimer clock;
    clock.start();
    while (owner.increments() == before && clock.elapsed() < 30000)
        QThread::usleep(200);
    ::kill(pid, SIGSTOP);
    const bool midway = owner.underWay() > 0;
    ::kill(pid, SIGKILL);
    xclip.waitForFinished();
    return midway;
}

} // namespace

// A reader that leaves in the middle of a transfer costs the next one nothing: that one, given the same
// window and property by the display, still reads the whole text, byte for byte.
TEST(X11ClipboardOwner, AReaderThatLeavesMidwayLeavesTheNextTheWholeText)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    const auto owner = X11ClipboardOwner::open();
    ASSERT_TRUE(owner);
    const QByteArray text = numberedLines(16 * 1000 * 1000);
    owner->offer(QString::fromUtf8(text));

    struct Case {
        const char* name;
        std::function<bool()> leave; // true once a reader left mid-transfer
        std::function<Read()> next;
    };
    const auto python = [] {
        QProcess process;
        startPythonReader(process);
        return finish(process);
    };
    const Case cases[] = {
        {"a python reader vanishing after 3 increments",
         [] {
             QProcess vanishing;
             startPythonReader(vanishing, {QStringLiteral("3")});
             const Read read = finish(vanishing);
             return read.ended && read.errors.contains("vanishing");
         },
         python},
        {"xclip killed mid-transfer", [&] { return killXclipMidway(*owner); },
         [] { return readWith(QStringLiteral("xclip"), xclipOut()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rounds = 0;
        for (int attempt = 0; attempt < 30 && rounds < 3; ++attempt) {
            if (!c.leave())
                continue;
            ++rounds;
            const Read read = c.next();
            ASSERT_TRUE(read.ended) << "the next reader was never served";
            EXPECT_EQ(read.exitCode, 0) << read.errors.toStdString();
            EXPECT_EQ(read.out.size(), text.size());
            EXPECT_TRUE(read.out == text) << "round " << rounds;
        }
        EXPECT_EQ(rounds, 3) << "no reader could be stopped mid-transfer";
    }
}

// Twenty readers of a 16 MB copy at once: each is either served the whole text or refused at once, so it
// fails instead of waiting; none is left hanging.
TEST(X11ClipboardOwner, ManyReadersAtOnceAreServedOrRefused)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    const auto owner = X11ClipboardOwner::open();
    ASSERT_TRUE(owner);
    const QByteArray text = numberedLines(16 * 1000 * 1000);
    owner->offer(QString::fromUtf8(text));

    // Each reader's output is compared as it comes, so twenty copies are never held.
    struct Reader {
        QProcess process;
        qsizetype got = 0;
        bool same = true;
    };
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < 20; ++i) {
        auto reader = std::make_unique<Reader>();
        Reader* r = reader.get();
        QObject::connect(&r->process, &QProcess::readyReadStandardOutput, [r, &text] {
            const QByteArray chunk = r->process.readAllStandardOutput();
            r->same = r->same && r->got + chunk.size() <= text.size() &&
                      std::memcmp(text.constData() + r->got, chunk.constData(), size_t(chunk.size())) == 0;
            r->got += chunk.size();
        });
        readers.push_back(std::move(reader));
    }
    for (auto& r : readers)
        r->process.start(QStringLiteral("xclip"), xclipOut());
    const bool allEnded = TestLoop::waitUntil(
        [&] {
            return std::all_of(readers.cbegin(), readers.cend(),
                               [](const auto& r) { return r->process.state() == QProcess::NotRunning; });
        },
        90000);
    int served = 0;
    int refused = 0;
    int hanging = 0;
    for (auto& r : readers) {
        if (r->process.state() != QProcess::NotRunning) {
            ++hanging;
            r->process.kill();
            r->process.waitForFinished();
            continue;
        }
        const bool ok = r->process.exitStatus() == QProcess::NormalExit && r->process.exitCode() == 0;
        if (ok && r->same && r->got == text.size())
            ++served;
        else if (!ok && r->got == 0)
            ++refused;
    }
    EXPECT_TRUE(allEnded);
    EXPECT_EQ(hanging, 0);
    EXPECT_GE(served, 1);
    EXPECT_EQ(served + refused, 20) << served << " served, " << refused << " refused";
}
