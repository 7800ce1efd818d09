#pragma once
// One running copy per user and program identity. Starting the program again asks the running copy to
// show its main window and ends; this stands in for clicking the program's icon in a dock.
//
// The channel is a local socket that only this user can open: its name holds the user id and the
// support folder's name, so a development copy and the release keep apart.
#include "core/app/CommandLine.h"

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    inline static const QByteArray showRequest = QByteArrayLiteral("show\n");

    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "quorterm-<uid>-<support folder name>".
    static QString defaultName();

    // True when this is the first copy: it now listens for later ones. False when a running copy took
    // `request` (to show itself, or CommandLine::encodeRequest's window); the caller then ends. A socket
    // left behind by a copy that crashed is cleared and taken over.
    bool claim(const QByteArray& request = showRequest);
    bool listening() const;
    const QString& name() const { return m_name; }

signals:
    // A later start asked for the main window.
    void showRequested();
    // A later start asked for a window with a command or a folder.
    void openRequested(const CommandLine::Launch& launch);

private:
    void onConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
