#pragma once
// The view of one IRC session: status, identity, channel chips, transcript, input line and the CONNECT,
// DETACH and DISCONNECT controls. It keeps nothing of its own: the draft, the transcript and the
// connection are the session's, so a rebuilt pane shows the same state.
#include "core/chat/IrcConfig.h"
#include "core/chat/IrcTranscriptRow.h"
#include "core/theme/CyberTheme.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <memory>

class IrcSession;
class QHBoxLayout;
class QLabel;
class IrcTranscriptView;
class QLineEdit;
class QPushButton;
class QScrollArea;

class IrcSessionPane : public QWidget {
    Q_OBJECT
public:
    IrcSessionPane(const CyberTheme& theme, double scale, const IrcConfig& cfg, std::shared_ptr<IrcSession> session,
                   QWidget* parent = nullptr);
    ~IrcSessionPane() override;

    // A new evaluation of the widget: the same or another session, the slot's settings as resolved now.
    void set(const CyberTheme& theme, double scale, const IrcConfig& cfg, std::shared_ptr<IrcSession> session);

    QColor color(IrcTranscriptRow::Kind kind) const;

    const std::shared_ptr<IrcSession>& session() const { return m_session; }
    QString statusText() const;
    QString identityText() const;
    QStringList chipTexts() const;
    QPushButton* chip(const QString& text) const;
    IrcTranscriptView* transcript() const { return m_transcript; }
    QLineEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* detachButton() const { return m_detach; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    QString passwordNote() const;

signals:
    // CONNECT was pressed: the widget asks its hub for the slot's session again, then connects it.
    void connectRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // The one-line texts cut with "…" to the width they have.
    void elide();
    void restyle();
    void syncChips();
    // At most once a frame however fast rows come: a flood of lines costs the window a bounded share.
    void scheduleTranscript();
    void syncTranscript();
    QFont font(double points, QFont::Weight weight = QFont::Normal) const;
    void send();

    CyberTheme m_theme;
    double m_scale = 1.0;
    IrcConfig m_cfg;
    std::shared_ptr<IrcSession> m_session;
    QMetaObject::Connection m_watch;

    QLabel* m_title;
    QLabel* m_tls;
    QLabel* m_status;
    QLabel* m_identity;
    QScrollArea* m_chipScroll;
    QWidget* m_chipRow;
    QHBoxLayout* m_chipLayout;
    QList<QPushButton*> m_chips;
    QStringList m_chipTexts;
    QString m_chipSelected;
    IrcTranscriptView* m_transcript;
    QTimer m_transcriptTimer;
    QElapsedTimer m_transcriptSynced;
    QWidget* m_inputBox;
    QLineEdit* m_input;
    QPushButton* m_send;
    QPushButton* m_connect;
    QPushButton* m_detach;
    QPushButton* m_disconnect;
    QLabel* m_note;
    QLabel* m_noteBelow;
    QString m_statusFull;
    QString m_identityFull;
    QString m_noteFull;
    QString m_elided[3]; // the full texts the labels were last cut from
};
