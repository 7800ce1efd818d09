/*
 * Checks how DockerList finds the docker program and turns the result of running it into rows or a
 * message. Small shell scripts in temporary directories play the part of docker, so no real one is
 * needed. The helper ask resolves the path, runs the script with the arguments DockerList supplies
 * and hands the result to DockerList::read.
 */
#include "core/system/DockerList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An executable shell script standing in for docker.
QString fakeDocker(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    // Closed before it is run: the content must be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    // Without the execute permission the script could not be started as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Answers only the exact question the widget asks.
const QByteArray listing =
    "[ \"$1\" = ps ] && [ \"$2\" = --format ] && [ \"$3\" = \"$(printf '{{.Names}}\\t{{.Status}}')\" ]"
    " || { echo \"unexpected: $*\" >&2; exit 2; }\n";

DockerList::State ask(const DockerList::Path& docker)
{
    const auto path = docker.get();
    // With no docker found nothing is run, and read has to answer from the missing path alone.
    if (!path)
        return DockerList::read(path, {});
    return DockerList::read(path, Run::captureBlocking(*path, DockerList::arguments(), std::nullopt, 6));
}

} // namespace

TEST(DockerList, CandidatesIncludeDebiansPathInOrder)
{
    const QStringList candidates = DockerList::candidates(QStringLiteral("/home/u"));
    // The positions are checked because the first candidate that exists wins.
    EXPECT_EQ(candidates.indexOf(QStringLiteral("/usr/local/bin/docker")), 0);
    EXPECT_EQ(candidates.indexOf(QStringLiteral("/usr/bin/docker")), 1);
    EXPECT_TRUE(candidates.contains(QStringLiteral("/home/u/.docker/bin/docker")));
    for (const QString& path : candidates)
        EXPECT_FALSE(path.startsWith(QStringLiteral("/opt/homebrew")) ||
                     path.startsWith(QStringLiteral("/Applications")))
            << path.toStdString();
}

TEST(DockerList, ReadsWhatDockerAnswers)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray body;
        DockerList::State state;
    };
    // Each tab becomes two blanks and the empty line is dropped. An empty list of rows means that
    // docker answered and nothing runs, while missing rows mean that the run failed. Both
    // permission messages are cut before ": Get", which leaves the part a reader can use.
    const Case cases[] = {
        {"two containers",
         listing + "printf 'web\\tUp 3 hours\\n\\ndb\\tUp 2 days (healthy)\\n'\n",
         {std::nullopt, QStringList{QStringLiteral("web  Up 3 hours"), QStringLiteral("db  Up 2 days (healthy)")}}},
        {"nothing runs", listing, {DockerList::noContainers, QStringList{}}},
        {"daemon down",
         "echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?' "
         ">&2; "
         "exit 1\n",
         {DockerList::daemonDown, std::nullopt}},
        // As Debian 12's docker.io (20.10) answers a user outside the docker group.
        {"no permission",
         "echo 'Got permission denied while trying to connect to the Docker daemon socket at "
         "unix:///var/run/docker.sock: Get \"http://%2Fvar%2Frun%2Fdocker.sock/v1.24/containers/json\": dial unix "
         "/var/run/docker.sock: connect: permission denied' >&2; exit 1\n",
         {QStringLiteral("🐳 Got permission denied while trying to connect to the Docker daemon socket at "
                         "unix:///var/run/docker.sock"),
          std::nullopt}},
        // Recorded from docker 28.2.2 run by a user the socket refuses.
        {"no permission, newer CLI",
         "echo 'permission denied while trying to connect to the Docker daemon socket at "
         "unix:///var/run/docker.sock: Get \"http://%2Fvar%2Frun%2Fdocker.sock/v1.50/containers/json\": dial unix "
         "/var/run/docker.sock: connect: permission denied' >&2; exit 1\n",
         {QStringLiteral("🐳 permission denied while trying to connect to the Docker daemon socket at "
                         "unix:///var/run/docker.sock"),
          std::nullopt}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a script name of its own, docker1, docker2 and so on, so that no case
        // runs a script left by another.
        const DockerList::Path docker({fakeDocker(dir, QStringLiteral("docker%1").arg(++n), c.body)});
        EXPECT_EQ(ask(docker), c.state) << c.name;
    }
}

TEST(DockerList, AbsentDockerIsNotInstalledAndStaysSoForTheRun)
{
    QTemporaryDir dir;
    // Neither directory exists yet, so both candidates are missing when the path is looked up.
    const QString first = dir.filePath(QStringLiteral("first/docker"));
    const DockerList::Path docker({first, dir.filePath(QStringLiteral("second/docker"))});
    // This lookup must come before the script is created below, since its negative answer is the
    // one that has to last.
    EXPECT_EQ(ask(docker), (DockerList::State{DockerList::notInstalled, std::nullopt}));
    // Installed while the program runs: still not found.
    QDir(dir.path()).mkpath(QStringLiteral("first"));
    fakeDocker(dir, QStringLiteral("first/docker"), listing);
    EXPECT_EQ(docker.get(), std::nullopt);
    // A new Path finds the script, which proves that the old object's answer was remembered and
    // not caused by a bad file.
    EXPECT_EQ(DockerList::Path({first}).get(), first);
}

TEST(DockerList, TheFirstCandidateWins)
{
    QTemporaryDir dir;
    // QFile does not create missing directories, so these must exist before the scripts are
    // written.
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    const QString a = fakeDocker(dir, QStringLiteral("a/docker"), listing + "printf 'from-a\\tUp\\n'\n");
    const QString b = fakeDocker(dir, QStringLiteral("b/docker"), listing + "printf 'from-b\\tUp\\n'\n");
    // A candidate that does not exist is passed over and does not end the search.
    EXPECT_EQ(DockerList::Path({dir.filePath(QStringLiteral("none/docker")), b}).get(), b);
    EXPECT_EQ(ask(DockerList::Path({a, b})).rows, QStringList{QStringLiteral("from-a  Up")});
}

TEST(DockerList, AFailedRunAfterAListKeepsTheListBehindTheMessage)
{
    const QString path = QStringLiteral("/usr/bin/docker");
    // The rows must be missing rather than empty, so that a caller can tell a failed run from an
    // empty list and keep the rows it already has.
    EXPECT_EQ(DockerList::read(path, {QStringLiteral("boom"), false}).rows, std::nullopt);
    // The missing path outranks the result: even a successful run with a container line gives the
    // message that docker is not installed.
    EXPECT_EQ(DockerList::read(std::nullopt, {QStringLiteral("web\tUp"), true}).message, DockerList::notInstalled);
}
