#pragma once
// The widget library at the top of the drawer: one chip per kind in a sideways-scrolling row. A click
// arms the chip's kind (again: disarms it) for the next slot clicked; a chip dragged onto a slot carries
// its kind's raw value as plain text, and only a slot takes it (never a text field inside one). It only
// writes its window's armed kind (DrawerWindowState); the slots place. From the keyboard the chips are
// one stop of the drawer's Tab ring, the arrows go along them, and Space or Return arms one.
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetRules.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QPointer>

class DrawerWindowState;
class QLabel;
class QScrollArea;
class QShortcut;

class WidgetChip : public Keyless<QAbstractButton> {
    Q_OBJECT
public:
    WidgetChip(DrawerWindowState& drawerState, WidgetKind kind, const CyberTheme& theme, QWidget* parent = nullptr);

    WidgetKind kind() const { return m_kind; }
    // The kind's row in the drawer's table: its texts and symbol.
    const WidgetKindRules& rules() const;
    bool isSelected() const;
    void setTheme(const CyberTheme& theme);
    // The drag payload.
    QString payload() const { return m_kind.rawValue(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    DrawerWindowState& m_drawerState;
    WidgetKind m_kind;
    CyberTheme m_theme;
    QPoint m_pressAt;
};

class ChipStrip : public Keyless<QFrame> {
    Q_OBJECT
public:
    static inline const QString idleHint = QStringLiteral("scroll ↔ · click chip → slot, or drag");
    static inline const QString armedHint = QStringLiteral("now click a slot  (esc: cancel)");

    ChipStrip(DrawerWindowState& drawerState, const CyberTheme& theme, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    const QList<WidgetChip*>& chips() const { return m_chips; }
    WidgetChip* chip(WidgetKind kind) const;
    QString hint() const;
    QColor hintColor() const;
    QScrollArea* chipRow() const { return m_scroll; }
    // The chip Tab stops at: the armed one, else the one last tabbed or arrowed to, else the first.
    WidgetChip* tabEntry() const;
    // Gives the keyboard to `chip` as a Tab move does, and scrolls it into view.
    void tabTo(WidgetChip* chip, bool forwards);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The arrows, Home and End move within the chips.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();

    DrawerWindowState& m_drawerState;
    CyberTheme m_theme;
    QLabel* m_title;
    QLabel* m_hint;
    QScrollArea* m_scroll;
    QShortcut* m_escape = nullptr;
    QList<WidgetChip*> m_chips;
    QPointer<WidgetChip> m_lastFocused;
};
