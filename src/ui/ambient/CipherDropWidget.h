#pragma once
// The drawer widget of kind "cipherdrop": one security maxim at a time in large glowing type, a new one
// every few seconds (the "interval" setting) from the built-in pack or the slot's own "lines". A click on
// the line or COPY puts it on the clipboard; NEXT and the interval menu work while the slot is paused.
#include "core/ambient/CipherDrop.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

class OutlineButton;
class Poller;
class QActionGroup;
class QGraphicsDropShadowEffect;
class QLabel;

class CipherDropWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit CipherDropWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    CipherDropWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent = nullptr);

    const CipherDrop& drop() const { return m_drop; }
    const Poller& poller() const { return *m_poller; }
    QLabel* lineLabel() const { return m_line; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* footerLabel() const { return m_footer; }
    OutlineButton* copyButton() const { return m_copy; }
    OutlineButton* nextButton() const { return m_next; }
    // The interval pop-up: its title is the interval, its menu the presets.
    OutlineButton* intervalMenu() const { return m_interval; }

    // Seconds between lines, from the slot's "interval".
    double interval() const;
    void advance();
    void copyCurrent();
    void tick();

protected:
    void contextChanged() override;
    void themeChanged() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void restyle();
    void showState();
    void showLine();
    QString shownText(const QString& line) const;
    void reserveLines();

    CipherDrop m_drop;
    bool m_appeared = false;
    Poller* m_poller;
    QLabel* m_title;
    QLabel* m_status;
    QLabel* m_line;
    QGraphicsDropShadowEffect* m_glow;
    OutlineButton* m_copy;
    OutlineButton* m_next;
    OutlineButton* m_interval;
    QActionGroup* m_presets;
    QLabel* m_footer;
};
