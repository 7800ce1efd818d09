#pragma once
// A private world for ShellSetup: its own data and home folders, settings file, zsh resources, fake tab
// registry and a signal recorder, and a setup made over them, all put back after each test.
#include "core/base/AppIdentity.h"
#include "core/shell/ScopedEnv.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

class FakeSession : public ShellSessions::Session {
public:
    SessionContext context;
    bool view = true;
    bool ready = false;
    bool pending = false;
    bool restartInstalled = true;
    int restarts = 0;
    int jobs = 0;
    bool answer = false; // the user's answer when asked
    QList<int> asked;

    SessionContext& model() override { return context; }
    bool hasView() const override { return view; }
    bool promptHandlerReady() const override { return ready; }
    bool pendingPromptRestart() const override { return pending; }
    void setPendingPromptRestart(bool value) override { pending = value; }
    void restartShell() override
    {
        if (restartInstalled)
            ++restarts;
    }
    int backgroundJobs() const override { return jobs; }
    bool confirmRestart(int count) override
    {
        asked << count;
        return answer;
    }
};

class FakeSessions : public ShellSessions {
public:
    std::vector<std::unique_ptr<FakeSession>> sessions;
    SessionContext* focusedContext = nullptr; // the focused tab's model

    FakeSession& add(qint32 pid, bool ready)
    {
        auto session = std::make_unique<FakeSession>();
        session->context.setShellPID(pid);
        session->ready = ready;
        sessions.push_back(std::move(session));
        return *sessions.back();
    }

    QList<Session*> all() const override
    {
        QList<Session*> list;
        for (const auto& session : sessions)
            list.append(session.get());
        return list;
    }
    SessionContext* focused() const override { return focusedContext; }
};

class ShellSetupFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    ScopedEnv env;
    std::unique_ptr<Defaults> defaults;
    FakeSessions registry;
    ThemeCatalog catalog; // the shipped themes unless a test adds its own
    std::vector<std::pair<qint32, int>> signalsSent;
    std::unique_ptr<ShellSetup> setup;

    // What a program start makes: a setup over the fixture's settings, registry, resources and recorder.
    std::unique_ptr<ShellSetup> makeSetup()
    {
        ShellSetup::Probes probes;
        probes.zshSource = source();
        probes.hostName = [] { return QStringLiteral("testhost"); };
        probes.nerdFont = [] { return false; };
        probes.sendSignal = [this](qint32 pid, int signal) {
            signalsSent.emplace_back(pid, signal);
            return true;
        };
        return std::make_unique<ShellSetup>(*defaults, &registry, std::move(probes));
    }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("home"));
        env.set("HOME", home().toUtf8());
        env.set("XDG_DATA_HOME", dataHome().toUtf8());
        env.set("ZDOTDIR", std::nullopt);
        env.set("QUORTERM_ORIG_ZDOTDIR", std::nullopt);
        AppIdentity::resetForTesting();
        defaults = std::make_unique<Defaults>(root.filePath(QStringLiteral("settings.json")));

        makeSource();
        setup = makeSetup();
    }

    void TearDown() override
    {
        setup.reset();
        AppIdentity::resetForTesting();
    }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString dataHome() const { return root.filePath(QStringLiteral("data")); }
    QString support() const { return root.filePath(QStringLiteral("data/QuorTerm")); }
    QString shim() const { return support() + QStringLiteral("/zsh"); }
    QString state() const { return support() + QStringLiteral("/state"); }
    QString source() const { return root.filePath(QStringLiteral("resources/zsh")); }

    // What the integration resources hold, dot files and a subfolder included.
    QString makeSource()
    {
        writeFile(source() + QStringLiteral("/quorterm-integration.zsh"), "# main\n");
        writeFile(source() + QStringLiteral("/.zshrc"), "source quorterm-integration.zsh\n");
        writeFile(source() + QStringLiteral("/.zshenv"), "# env\n");
        writeFile(source() + QStringLiteral("/functions/quor"), "# quor\n");
        return source();
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
    }

    // The file's bytes; "<missing>" when it cannot be read.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArrayLiteral("<missing>");
        return file.readAll();
    }

    QByteArray stateFile(const char* name) const { return readFile(state() + u'/' + QString::fromLatin1(name)); }

    // A prompt framework in the user's .zshrc (in the home folder, as no ZDOTDIR is set).
    void installFramework(const QByteArray& line) { writeFile(home() + QStringLiteral("/.zshrc"), line + '\n'); }
};
