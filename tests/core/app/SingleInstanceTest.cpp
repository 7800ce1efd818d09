#include "core/app/SingleInstance.h"

#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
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

TEST(SingleInstance, TheChannelNameBelongsToTheUserAndTheProgramCopy)
{
    const QString name = SingleInstance::defaultName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("quorterm-%1-").arg(::getuid()))) << name.toStdString();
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
