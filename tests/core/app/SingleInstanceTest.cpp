#include "core/app/SingleInstance.h"

#include "core/shell/ScopedEnv.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
