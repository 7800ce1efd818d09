#pragma once
// The narrow strip beside a terminal with one bar per finished command whose prompt is on view: the
// theme's ok colour for exit 0, its alert colour otherwise. All gutters poll their bridges on one shared
// 0.3 s timer and repaint only when the marks changed.
#include "core/theme/CyberTheme.h"

#include <QList>
#include <QRectF>
#include <QWidget>
#include <memory>

class QTimer;
class TermSession;

class CommandGutter : public QWidget {
    Q_OBJECT
public:
    static constexpr int gutterWidth = 5;
    static constexpr int tickMs = 300;

    struct Marks {
        int rows = 0;    // visible terminal rows
        double cell = 0; // one row's height as the bridge reports it
        QList<int> ys;   // viewport rows of the marks, 0 = top
        QList<bool> ok;  // exit 0, per mark
        bool operator==(const Marks&) const = default;
    };

    CommandGutter(const CyberTheme& theme, const std::shared_ptr<TermSession>& session, QWidget* parent = nullptr);
    ~CommandGutter() override;

    void setTheme(const CyberTheme& theme);
    const Marks& marks() const { return m_marks; }
    // One poll of the bridge; a session without a bridge keeps the marks it had.
    void refresh();

    // Where mark `index` is drawn on a canvas of `size`; empty when there is nothing to draw.
    static QRectF markRect(const Marks& marks, qsizetype index, const QSizeF& size);

    // The timer every gutter follows; it runs while at least one gutter exists.
    static QTimer& tick();

    QSize sizeHint() const override { return {gutterWidth, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CyberTheme m_theme;
    std::shared_ptr<TermSession> m_session;
    Marks m_marks;
};
