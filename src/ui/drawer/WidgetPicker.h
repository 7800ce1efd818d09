#pragma once
// The panel in which the user chooses the widget kind of one drawer slot: every kind as a card, grouped by
// category, a search field that narrows the cards, arrow keys that move a highlight through them as one
// three-column grid, Return to choose and Escape to close. Choosing gives the slot that kind and runs
// `close`; the panel never closes itself otherwise.
//
// Opened stand-alone with the drawer and a slot index; the host removes it after `close`. The choice goes to
// the slot that had that index when the picker opened, wherever it has moved since (nowhere if it is gone).
#include "core/widgetkit/WidgetKind.h"
#include "ui/drawer/FloatingPanel.h"

#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class DrawerModel;
class DrawerWindowState;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class WindowKeyboard;

class WidgetPicker : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr QSize panelSize{620, 500};
    static constexpr int columns = 3;

    // `keyboard` is its window's keeper, which gives the search field the keyboard as the picker opens.
    WidgetPicker(const CyberTheme& theme, DrawerWindowState& drawerState, int slot, std::function<void()> close,
                 WindowKeyboard& keyboard, QWidget* parent = nullptr);

    // Its fixed size, or the area's where that is smaller (the cards scroll).
    void fitTo(const QSize& available) override;

    int slot() const { return m_slot; }
    // The kinds that match the query, in table order; computed afresh.
    QList<WidgetKind> results() const;
    // Index into results() of the highlighted card.
    int selection() const { return m_sel; }
    // Where the highlight starts for a new query: the kind whose title is the query, else the first whose
    // title holds it, else the first result.
    int firstPick() const;
    QLineEdit* searchField() const { return m_search; }
    // The category headings shown now, in order.
    QStringList headers() const;
    // The "No widgets match" line; hidden while something matches.
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The card of a kind among the results; none when it is filtered out.
    QWidget* card(WidgetKind kind) const;
    // The kind the slot shows now; none when the slot index is outside the list.
    std::optional<WidgetKind> currentKind() const;

    void choose(WidgetKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void setSelection(int index);
    void move(int delta);

    DrawerWindowState& m_drawerState;
    DrawerModel& m_drawer;
    int m_slot;
    std::optional<QUuid> m_slotID;
    std::function<void()> m_close;
    QPointer<WindowKeyboard> m_keyboard;
    bool m_opened = false;
    QString m_query;
    int m_sel = 0;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QLabel* m_noMatch = nullptr;
    QList<QLabel*> m_headers;
    QList<std::pair<WidgetKind, QWidget*>> m_cardWidgets;
};
