#pragma once
// One long-lived remote command over ssh (the log tail's "tail -F"), published as its newest 200 lines
// and a one-line status. Same ssh, options and control socket as every other remote command. Output of
// a process that has been stopped or replaced never reaches the lines or the status. Main thread only.
#include "core/network/SSH.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class SSHStream : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxLines = 200;
    // A line that grows past this many UTF-16 units is kept cut to them, with "…" after.
    static constexpr qsizetype maxLineLength = 65536;

    explicit SSHStream(SSH::Client client = SSH::Client::system(), QObject* parent = nullptr);
    ~SSHStream() override;

    const QStringList& lines() const { return m_lines; }
    // "idle", "invalid host", "streaming <host>", "ended", "disconnected (<status>)" or a launch error.
    const QString& status() const { return m_status; }
    bool isRunning() const { return m_proc != nullptr; }

    // Replaces whatever runs with ssh to `host` running `command`; clears the lines. Options that fail
    // their check count as an unsafe host.
    void start(const QString& host, const QString& command, const SSH::Options& options = {});
    // Ends the current ssh, if any; the lines and the status stay as they are.
    void stop();

    // Takes one piece of decoded output: complete lines join the list, the rest waits for its line feed.
    void ingest(const QString& text);
    // Takes one read of ssh's output. Bytes are cut at line feeds before they are decoded, so the lines are
    // the same whatever the read sizes (a bad byte at the end of one read never swallows a line feed that
    // starts the next).
    void read(QByteArrayView bytes);

signals:
    void linesChanged();
    void statusChanged();

private:
    void setStatus(const QString& status);

    SSH::Client m_client;
    QStringList m_lines;
    QString m_status = QStringLiteral("idle");
    QPointer<QProcess> m_proc;
    QString m_buffer;
    bool m_discarding = false; // inside a line already shown cut; it ends at the next line feed
    QByteArray m_undecoded;    // the bytes of the unfinished line
    quint64 m_generation = 0;
};
