#pragma once
// The status bar's clock: the time of day in the user's 12- or 24-hour style, following the second tick
// it is given and the "clock24" setting (a new style shows at once).
#include "core/app/StatusClockText.h"
#include "core/theme/CyberTheme.h"

#include <QWidget>

class Defaults;
class ThemeStore;

class StatusClock : public QWidget {
    Q_OBJECT
public:
    // Reads "clock24" from `defaults` and watches it; `tick` must outlive the clock.
    StatusClock(ThemeStore& themes, Defaults& defaults, StatusClockTick& tick, QWidget* parent = nullptr);

    QString text() const { return m_state.text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void present(bool changed);

    Defaults& m_defaults;
    CyberTheme m_theme;
    StatusClockState m_state;
};
