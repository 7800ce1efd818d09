#include "core/app/SingleInstance.h"

#include "core/shell/ScopedEnv.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

QString freshName()
{
    return QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

TEST(SingleInstance, ASecondStartAsksTheFirstToShowItselfAndEnds)
{
    const QString name = freshName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.listening());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.listening());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return shown == 1; }));

    SingleInstance third(name);
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return shown == 2; }));
}

TEST(SingleInstance, AnythingButTheRequestIsDroppedWithItsConnection)
{
    const QString name = freshName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write("quit\nshow\n");
    stranger.flush();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shown, 0);
}

TEST(SingleInstance, ASocketLeftByACrashedCopyIsTakenOver)
{
    const QString name = freshName();
    // A bound socket file nobody listens on: what a copy that crashed leaves behind.
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.listening());
}

TEST(SingleInstance, TheChannelLivesInAFolderOnlyTheUserCanEnter)
{
    QTemporaryDir runtime;
    QTemporaryDir temp;
    ASSERT_TRUE(runtime.isValid() && temp.isValid());
    const QByteArray runtimePath = QFile::encodeName(runtime.path());
    const QString fallback = QDir(temp.path()).filePath(QStringLiteral("quorterm-%1").arg(::getuid()));
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    };

    ASSERT_EQ(::chmod(runtimePath.constData(), 0700), 0);
    EXPECT_EQ(SingleInstance::channelFolder(runtime.path(), temp.path()), runtime.path());
    EXPECT_FALSE(QFileInfo::exists(fallback));

    // A runtime folder others may enter, a relative one or none: our own 0700 folder instead.
    ASSERT_EQ(::chmod(runtimePath.constData(), 0755), 0);
    for (const QString& bad : {runtime.path(), QStringLiteral("relative/run"), QString()}) {
        EXPECT_EQ(SingleInstance::channelFolder(bad, temp.path()), fallback) << bad.toStdString();
        EXPECT_EQ(mode(fallback), 0700u);
    }
    // Our folder made open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::channelFolder({}, temp.path()), fallback);
    EXPECT_EQ(mode(fallback), 0700u);

    // A link planted where our folder goes is never used.
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime.path(), fallback));
    EXPECT_EQ(SingleInstance::channelFolder({}, temp.path()), QString());

    ScopedEnv env;
    ASSERT_EQ(::chmod(runtimePath.constData(), 0700), 0);
    env.set("XDG_RUNTIME_DIR", runtimePath);
    const QString name = SingleInstance::defaultName();
    EXPECT_EQ(QFileInfo(name).absolutePath(), runtime.path());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("quorterm-%1-").arg(::getuid())));
    EXPECT_TRUE(name.endsWith(QStringLiteral("QuorTerm")) || name.endsWith(QStringLiteral("QuorTerm-Dev")));
}

TEST(SingleInstance, ALaterStartWithACommandHandsItToTheRunningCopy)
{
    const QString name = freshName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QList<CommandLine::Launch> opened;
    int shown = 0;
    QObject::connect(&first, &SingleInstance::openRequested, [&](const CommandLine::Launch& l) { opened << l; });
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

    // A long command line arrives whole, in one request.
    const CommandLine::Launch launch{{"/bin/sh", "-c", QString(20000, u'x')}, QStringLiteral("/tmp")};
    SingleInstance later(name);
    EXPECT_FALSE(later.claim(CommandLine::encodeRequest(launch)));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), launch);
    EXPECT_EQ(shown, 0);
}

TEST(SingleInstance, WithoutASafeFolderEachCopyRunsOnItsOwn)
{
    SingleInstance alone(QString{});
    EXPECT_TRUE(alone.claim());
    EXPECT_FALSE(alone.listening());
}

// Both ends check the other's user id: here the channel is declared to belong to another user, so
// this process stands for the stranger.
TEST(SingleInstance, AnotherUsersEndIsNeitherObeyedNorAsked)
{
    const QString name = freshName();
    SingleInstance first(name, nullptr, ::getuid() + 1);
    ASSERT_TRUE(first.claim());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write(SingleInstance::showRequest);
    stranger.flush();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shown, 0);

    const QString taken = freshName();
    SingleInstance mine(taken);
    ASSERT_TRUE(mine.claim());
    int mineShown = 0;
    QObject::connect(&mine, &SingleInstance::showRequested, [&] { ++mineShown; });
    SingleInstance other(taken, nullptr, ::getuid() + 1);
    EXPECT_TRUE(other.claim()); // not handed over to a copy of another user
    EXPECT_TRUE(other.listening());
    TestLoop::flush();
    EXPECT_EQ(mineShown, 0);
}

// Copies started at the same moment: each runs this test again with QUORTERM_CLAIM_CHANNEL set, waits
// for "go" on its input, claims, says "server" or "client", and a server answers until the stop file
// appears. Exactly one may listen, and it hears every other copy.
TEST(SingleInstance, CopiesStartedAtOnceGiveExactlyOneServer)
{
    const QString channel = qEnvironmentVariable("QUORTERM_CLAIM_CHANNEL");
    if (!channel.isEmpty()) {
        char go[8] = {};
        ASSERT_GT(::read(0, go, sizeof go), 0);
        SingleInstance copy(channel);
        int shown = 0;
        QObject::connect(&copy, &SingleInstance::showRequested, [&] { ++shown; });
        if (!copy.claim()) {
            std::printf("client\n");
            return;
        }
        std::printf("server\n");
        std::fflush(stdout);
        // The stop file says how many later starts there were: each one's request is in by then or on its
        // way, however slowly this copy gets to read it.
        const QString stop = channel + QStringLiteral(".stop");
        ASSERT_TRUE(TestLoop::waitUntil([&] { return QFile::exists(stop); }, 120000));
        QFile told(stop);
        const int expected = told.open(QIODevice::ReadOnly) ? told.readAll().trimmed().toInt() : 0;
        TestLoop::waitUntil([&] { return shown >= expected; }, 60000);
        TestLoop::flush();
        std::printf("heard %d\n", shown);
        return;
    }

    // A race shows in some rounds only: several rounds make a lost one likely to be seen.
    constexpr int copies = 10;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("channel"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORTERM_CLAIM_CHANNEL"), name);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < copies; ++i) {
            auto run = std::make_unique<QProcess>();
            run->setProcessEnvironment(env);
            run->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=SingleInstance.CopiesStartedAtOnceGiveExactlyOneServer")});
            ASSERT_TRUE(run->waitForStarted());
            runs.push_back(std::move(run));
        }
        for (auto& run : runs)
            run->write("go\n");
        for (auto& run : runs)
            run->waitForBytesWritten();
        auto said = [&](const char* word) {
            int n = 0;
            for (auto& run : runs)
                n += run->peek(1 << 16).contains(word) ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(TestLoop::waitUntil([&] { return said("server\n") + said("client\n") == copies; }, 120000));
        QSaveFile stop(name + QStringLiteral(".stop")); // appears whole, with its count
        ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
        stop.write(QByteArray::number(said("client\n")));
        ASSERT_TRUE(stop.commit());
        QString heard;
        for (auto& run : runs) {
            EXPECT_TRUE(run->state() == QProcess::NotRunning || run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 0);
            heard += QString::fromUtf8(run->readAll());
        }
        EXPECT_EQ(heard.count(QStringLiteral("server\n")), 1) << heard.toStdString();
        EXPECT_EQ(heard.count(QStringLiteral("client\n")), copies - 1) << heard.toStdString();
        EXPECT_TRUE(heard.contains(QStringLiteral("heard %1\n").arg(copies - 1))) << heard.toStdString();
    }
}
