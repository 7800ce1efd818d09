#pragma once
// The drawer widget of kind "call": a fake trace of an incoming call with a blinking warning, the
// caller, a slowly filling trace bar and answer and decline buttons. It ticks four times a second while
// its slot may run; the buttons work whenever the panel shows.
#include "core/ambient/IncomingCall.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QPixmap>
#include <functional>

class OutlineButton;
class Poller;

class IncomingCallWidget : public CyberWidget {
    Q_OBJECT
public:
    using Clock = std::function<IncomingCall::Time()>;

    explicit IncomingCallWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    IncomingCallWidget(const CyberTheme& theme, Clock clock, QRandomGenerator* random, QWidget* parent = nullptr);

    const IncomingCall& call() const { return m_call; }
    const Poller& poller() const { return *m_poller; }
    OutlineButton* answerButton() const { return m_answer; }
    OutlineButton* declineButton() const { return m_decline; }

    void reset(const QString& state);
    void tick();

protected:
    void themeChanged() override;
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();
    QFont titleFont() const;
    // The title, the caller and the trace row, painted above the buttons.
    double paintedHeight() const;
    // The title as shown lit (with its glow) or dimmed, drawn once: text at part opacity is blended span
    // by span on Qt's helper threads, which woke them on every tick.
    const QPixmap& titlePicture(bool lit);

    Clock m_clock;
    IncomingCall m_call;
    Poller* m_poller;
    OutlineButton* m_answer;
    OutlineButton* m_decline;
    QPixmap m_titleLit;
    QPixmap m_titleDim;
    QString m_titleKey;
};
