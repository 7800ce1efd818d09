// The ssh output stream: its line keeping alone, then against a private sshd.
#include "core/network/SSHStream.h"

#include "support/SshPeer.h"
#include "support/TestLoop.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(SSHStreamLines, KeepsCompleteLinesOnly)
{
    SSHStream stream;
    stream.ingest(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(stream.lines(), (QStringList{"a", "b"}));
    stream.ingest(QStringLiteral("d\n"));
    EXPECT_EQ(stream.lines(), (QStringList{"a", "b", "cd"}));
    stream.ingest(QStringLiteral("\n\n"));
    EXPECT_EQ(stream.lines(), (QStringList{"a", "b", "cd", "", ""}));
    stream.ingest(QStringLiteral("no line feed yet"));
    EXPECT_EQ(stream.lines().size(), 5);
    EXPECT_EQ(stream.status(), QStringLiteral("idle"));
}

// A remote log may hold colour codes, terminal commands and bidi overrides: the lines keep only text.
TEST(SSHStreamLines, ShowsARemoteLinesTextWithoutEscapesOrOverrides)
{
    SSHStream stream;
    stream.ingest(
        QStringLiteral(u"\x1b[31mERROR\x1b[0m disk \u202Eexe.txt\u202C full\x1b]0;owned\x07\r\nnext\tline\n"));
    EXPECT_EQ(stream.lines(), QStringList({"ERROR disk exe.txt full", "next line"}));
}

TEST(SSHStreamLines, KeepsTheNewest200)
{
    SSHStream stream;
    QString chunk;
    for (int i = 0; i < 250; ++i)
        chunk += QString::number(i) + u'\n';
    stream.ingest(chunk);
    ASSERT_EQ(stream.lines().size(), 200);
    EXPECT_EQ(stream.lines().first(), QStringLiteral("50"));
    EXPECT_EQ(stream.lines().last(), QStringLiteral("249"));
}

TEST(SSHStreamLines, ShowsALineTooLongToKeepWholeCut)
{
    const QString ellipsis(u'\u2026');
    const qsizetype max = SSHStream::maxLineLength;
    SSHStream stream;
    // Piece by piece without a line feed: the buffer stays bounded and the line shows cut at once.
    const QString piece(4096, u'x');
    for (int i = 0; i < 64; ++i)
        stream.ingest(piece);
    stream.ingest(QStringLiteral("end of the long one\nnext\n"));
    EXPECT_EQ(stream.lines(), (QStringList{QString(max, u'x') + ellipsis, "next"}));
    // In one piece with its line feed.
    stream.ingest(QString(max + 1, u'y') + QStringLiteral("\nafter\n"));
    EXPECT_EQ(stream.lines().mid(2), (QStringList{QString(max, u'y') + ellipsis, "after"}));
    // Just short enough is kept as it is.
    stream.ingest(QString(max, u'z') + u'\n');
    EXPECT_EQ(stream.lines().last(), QString(max, u'z'));
    // A character of two UTF-16 units is never cut in half.
    stream.ingest(QString(max - 1, u'w') + QStringLiteral("\U0001F600tail\n"));
    EXPECT_EQ(stream.lines().last(), QString(max - 1, u'w') + ellipsis);
    // Through ssh's reads: a line of 300,000 bytes in reads of 4 KiB, then a short one.
    SSHStream reads;
    const QByteArray longLine = QByteArray(300000, 'r') + "\nshort\n";
    for (qsizetype at = 0; at < longLine.size(); at += 4096)
        reads.read(QByteArrayView(longLine).sliced(at, qMin<qsizetype>(4096, longLine.size() - at)));
    EXPECT_EQ(reads.lines(), (QStringList{QString(max, u'r') + ellipsis, "short"}));
}

TEST(SSHStreamLines, RefusesAnUnsafeHostAndReportsALaunchFailure)
{
    SSHStream stream({QStringLiteral("/nonexistent/ssh"), QDir::tempPath()});
    stream.ingest(QStringLiteral("old\n"));
    stream.start(QStringLiteral("-oProxyCommand=x"), QStringLiteral("true"));
    EXPECT_EQ(stream.status(), QStringLiteral("invalid host"));
    EXPECT_TRUE(stream.lines().isEmpty());
    EXPECT_FALSE(stream.isRunning());

    stream.start(QStringLiteral("db1"), QStringLiteral("true"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !stream.status().startsWith(QStringLiteral("streaming")); }));
    EXPECT_FALSE(stream.isRunning());
    EXPECT_NE(stream.status(), QStringLiteral("ended"));
    EXPECT_FALSE(stream.status().startsWith(QStringLiteral("disconnected")));
}

namespace {

struct SSHStreamPeer : ::testing::Test {
    SshPeer peer;
    std::unique_ptr<SSHStream> stream;

    void SetUp() override
    {
        const QString error = peer.start();
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
        stream = std::make_unique<SSHStream>(SSH::Client{peer.ssh(), peer.home()});
    }

    bool waitFor(const std::function<bool()>& done) { return TestLoop::waitUntil(done, 60000); }
};

} // namespace

TEST_F(SSHStreamPeer, FollowsAFileUnderTailF)
{
    const QString log = peer.path(QStringLiteral("app's.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("boot\nready\n");
    file.flush();
    const QString command = QStringLiteral("tail -n 40 -F -- ") + shellQuote(log);
    stream->start(QStringLiteral("peer"), command);
    EXPECT_EQ(stream->status(), QStringLiteral("streaming peer"));
    ASSERT_TRUE(waitFor([&] {
        return stream->lines() == QStringList{"boot", "ready"};
    })) << stream->lines().join('|').toStdString();
    EXPECT_EQ(peer.lastArgs(), SSH::args(QStringLiteral("peer"), peer.home()) << command);
    file.write("ERROR disk full\n");
    file.flush();
    ASSERT_TRUE(waitFor([&] { return stream->lines().size() == 3; }));
    EXPECT_EQ(stream->lines().last(), QStringLiteral("ERROR disk full"));

    // The peer going away ends the stream as ssh's own failure.
    peer.stopSshd();
    ASSERT_TRUE(waitFor([&] { return !stream->isRunning(); }));
    EXPECT_EQ(stream->status(), QStringLiteral("disconnected (255)"));
}

TEST_F(SSHStreamPeer, ACharacterSplitBetweenReadsComesOutWhole)
{
    stream->start(QStringLiteral("peer"), QStringLiteral("printf 'caf\\303'; sleep 0.5; printf '\\251\\n'"));
    ASSERT_TRUE(waitFor([&] { return !stream->isRunning(); }));
    EXPECT_EQ(stream->lines(), QStringList{QStringLiteral("café")});
    EXPECT_EQ(stream->status(), QStringLiteral("ended"));
}

TEST_F(SSHStreamPeer, AReplacedOrStoppedRunNeverReportsAgain)
{
    stream->start(QStringLiteral("peer"), QStringLiteral("while :; do echo old; sleep 0.05; done"));
    ASSERT_TRUE(waitFor([&] { return stream->lines().contains(QStringLiteral("old")); }));
    stream->start(QStringLiteral("peer"), QStringLiteral("echo new; sleep 60"));
    EXPECT_EQ(stream->status(), QStringLiteral("streaming peer"));
    ASSERT_TRUE(waitFor([&] { return !stream->lines().isEmpty(); }));
    TestLoop::spin(500);
    EXPECT_EQ(stream->lines(), QStringList{"new"});

    stream->stop();
    EXPECT_FALSE(stream->isRunning());
    TestLoop::spin(1500); // past the old ssh's exit, had it been reported
    EXPECT_EQ(stream->status(), QStringLiteral("streaming peer"));
    EXPECT_EQ(stream->lines(), QStringList{"new"});

    stream->start(QStringLiteral("peer"), QStringLiteral("echo bye; exit 3"));
    ASSERT_TRUE(waitFor([&] { return !stream->isRunning(); }));
    EXPECT_EQ(stream->status(), QStringLiteral("disconnected (3)"));
    EXPECT_EQ(stream->lines(), QStringList{"bye"});
}

// A bad byte at the end of one read used to swallow the line feed that began the next, joining two
// lines into one: the lines are now the same whatever the read sizes.
TEST(SSHStreamLines, TheSameLinesWhateverTheReadSizes)
{
    const QByteArray output = "one caf\xc3\ntwo \xe0\xa4\nthree \xf0\x9f\x90\xb3 \xf0\x9f\nfour";
    // Each line decoded on its own, its bad bytes replaced.
    const QStringList expected{QString::fromUtf8("one caf\xc3"), QString::fromUtf8("two \xe0\xa4"),
                               QString::fromUtf8("three \xf0\x9f\x90\xb3 \xf0\x9f")};
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        SCOPED_TRACE(cut);
        SSHStream stream;
        stream.read(QByteArrayView(output).first(cut));
        stream.read(QByteArrayView(output).sliced(cut));
        EXPECT_EQ(stream.lines(), expected);
    }
}
