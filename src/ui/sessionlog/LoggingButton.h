#pragma once
// The status bar's sign that a session log runs: a glowing dot, "LOGGING · <size>" and "■ Stop" in an
// outlined chip of the theme's ok colour. Hidden while no log runs; a click stops the log.
#include "core/theme/CyberTheme.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>

class SessionLog;

class LoggingButton : public Keyless<QAbstractButton> {
    Q_OBJECT
public:
    LoggingButton(const CyberTheme& theme, SessionLog& log, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    // "LOGGING · " and the size in the file style of byte counts ("1.2 kB").
    QString label() const;
    static QString sizeText(qint64 bytes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QFont labelFont() const;
    QFont stopFont() const;

    SessionLog& m_log;
    CyberTheme m_theme;
};
