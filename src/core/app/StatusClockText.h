#pragma once
// The status bar clock: its time text in the user's 12- or 24-hour style, the text it keeps (which
// changes once a minute however often it is asked), and the second tick the clock views follow.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

class QTimer;

namespace StatusClockText {

inline const QString tooltip = QStringLiteral("Widgets \u25B8 Use 24-Hour Clock");

// "HH:mm" or "h:mm a" in the zone.
QString text(const QDateTime& date, bool h24, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace StatusClockText

// The text a clock shows. Main thread only.
class StatusClockState {
public:
    StatusClockState(bool h24, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    const QString& text() const { return m_text; }
    bool h24() const { return m_h24; }

    // The text for the tick's date; true when it differs from the one shown.
    bool tick(const QDateTime& date);
    // A new style shows at once, without waiting for a tick.
    bool setH24(bool h24, const QDateTime& now);

private:
    bool assign(const QString& text);

    bool m_h24;
    QTimeZone m_zone;
    QString m_text;
};

// Fires every second on the thread it is made on, from the start. One serves every clock of the program,
// so they change together; its owner hands it to each.
class StatusClockTick : public QObject {
    Q_OBJECT
public:
    explicit StatusClockTick(QObject* parent = nullptr);

signals:
    void tick(const QDateTime& now);

private:
    QTimer* m_timer = nullptr;
};
