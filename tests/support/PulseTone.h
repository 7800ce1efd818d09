#pragma once
// The test environment's sound server (scripts/test-env.sh): a check that it is there, and a tone played
// into its null sink by another process, as a music player would.
#include "support/TestLoop.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <sys/file.h>
#include <unistd.h>

namespace PulseTone {

// Empty when the server answers; otherwise why the audio tests cannot run.
inline QString serverMissing()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral(
            "no PulseAudio server: PULSE_SERVER is not set (run the tests under scripts/test-env.sh)");
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return QStringLiteral("the PulseAudio server at %1 does not answer pactl info")
            .arg(qEnvironmentVariable("PULSE_SERVER"));
    return {};
}

// Tests that play or listen share one server (and its one default sink) across a parallel run: each holds
// this for its whole length, so no test hears another's tone or counts it as another program playing.
class ServerLock {
public:
    ServerLock()
    {
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray path = (dir.isEmpty() ? QByteArray("/tmp") : dir) + "/quorterm-test-sound.lock";
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ServerLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

private:
    int m_fd = -1;
};

// Plays `seconds` of a sine at `frequency` Hz through pacat into "testsink" until it ends or the value dies.
class Player {
public:
    Player(double frequency, double seconds, double amplitude = 0.5)
    {
        const int rate = 48000;
        const auto count = static_cast<qsizetype>(seconds * rate);
        QByteArray samples(count * qsizetype(sizeof(float)), Qt::Uninitialized);
        auto* out = reinterpret_cast<float*>(samples.data());
        for (qsizetype n = 0; n < count; ++n)
            out[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(n) / rate));
        m_file.open();
        m_file.write(samples);
        m_file.flush();
        m_process.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                                                  QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                                                  QStringLiteral("-d"), QStringLiteral("testsink"), m_file.fileName()});
        EXPECT_TRUE(m_process.waitForStarted(10000)) << "pacat did not start";
    }
    ~Player()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    // Waits for the end of the tone; true when pacat played it all.
    bool wait(int timeoutMs = 30000)
    {
        return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QTemporaryFile m_file;
    QProcess m_process;
};

// A sound server of the test's own, so that it can die without taking the shared one with it.
class OwnServer {
public:
    OwnServer() { start(); }
    // Starts the server again on the same socket after kill().
    void start()
    {
        const QString socket = m_dir.filePath(QStringLiteral("pulse.sock"));
        QFile::remove(socket); // a killed server leaves its socket behind
        QFile config(m_dir.filePath(QStringLiteral("pulse.pa")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("load-module module-native-protocol-unix socket=" + socket.toUtf8() +
                     " auth-anonymous=1\n"
                     "load-module module-null-sink sink_name=ownsink rate=48000\n"
                     "set-default-sink ownsink\n");
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        // A second daemon on the session bus of the shared one gives up at start; without a bus (and no
        // display to start one for) it runs alone.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("-n"), QStringLiteral("-F"),
                         config.fileName(), QStringLiteral("--log-target=file:") + m_dir.filePath("pulse.log")});
        if (!m_process.waitForStarted(10000))
            return;
        m_address = "unix:" + socket.toUtf8();
        TestLoop::waitUntil([&] { return QFile::exists(socket); }, 10000);
    }
    ~OwnServer() { kill(); }

    QByteArray address() const { return QFile::exists(m_dir.filePath("pulse.sock")) ? m_address : QByteArray(); }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_address;
};

} // namespace PulseTone
