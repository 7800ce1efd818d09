#pragma once
// One running copy per user and program identity. Starting the program again asks the running copy to
// show its main window and ends; this stands in for clicking the program's icon in a dock.
//
// The channel is a local socket in a folder only this user can enter ($XDG_RUNTIME_DIR, else a 0700
// folder of our own in the temporary folder): in the shared temporary folder anyone could listen
// first and make every start end at once. Both ends also check that the other side runs as the user.
#include "core/app/CommandLine.h"

#include <QObject>
#include <QString>
#include <sys/types.h>
#include <unistd.h>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    inline static const QByteArray showRequest = QByteArrayLiteral("show\n");

    // `name` is a socket path, or a bare name that Qt places in the temporary folder (tests); empty
    // means there is no safe place for the channel and every copy runs on its own. `owner` is the
    // user id the other end must run as.
    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr, uid_t owner = ::getuid());
    ~SingleInstance() override;

    // "<channel folder>/quorterm-<uid>-<support folder name>", or empty when there is no channel folder.
    static QString defaultName();
    // `runtimeDir` when it is an absolute path to a folder of this user that nobody else may enter;
    // else "quorterm-<uid>" in `tempDir`, made (or put right) with mode 0700; empty when that path is
    // not a plain folder of this user (another user's, or a link).
    static QString channelFolder(const QString& runtimeDir, const QString& tempDir);

    // True when this is the first copy: it now listens for later ones. False when a running copy took
    // `request` (to show itself, or CommandLine::encodeRequest's window); the caller then ends. A socket
    // left behind by a copy that crashed, or held by another user, is cleared and taken over. Copies
    // claim one at a time, under a lock on lockPath(), so copies started together give one server.
    bool claim(const QByteArray& request = showRequest);
    bool listening() const;
    const QString& name() const { return m_name; }
    // The channel's path with ".lock" appended (a bare name's in the temporary folder).
    QString lockPath() const;

signals:
    // A later start asked for the main window.
    void showRequested();
    // A later start asked for a window with a command or a folder.
    void openRequested(const CommandLine::Launch& launch);

private:
    void onConnection();

    QString m_name;
    uid_t m_owner;
    QLocalServer* m_server = nullptr;
};
