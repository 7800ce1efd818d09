#pragma once
// One tab in a tab strip: a painted rounded chip with the tab's title and a close cross. A click shows
// the tab, a double-click renames it in place, the context menu renames, resets the name or closes.
// Renaming lives in the registry (renamingID), so a rename begun from a menu opens this chip's field.
#include "core/term/TabStripPalette.h"
#include "ui/term/TabCenter.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

class QMenu;

class TabChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 96;
    static constexpr int maxWidth = 220;
    static constexpr int chipHeight = 24;
    static constexpr int padLeft = 10;
    static constexpr int padRight = 6;
    static constexpr int spacing = 6;
    static constexpr int closeSide = 14;
    static constexpr int fieldMinWidth = 80;
    static constexpr qsizetype draftLimit = 40; // characters the field accepts

    // `host` is the session of the window the chip is shown in: that window's keeper gives the rename
    // field the keyboard.
    TabChip(TabCenter& tabs, const TabCenter::StripItem& item, const TabStripPalette& palette,
            std::weak_ptr<TermSession> host = {}, QWidget* parent = nullptr);

    void setItem(const TabCenter::StripItem& item, const TabStripPalette& palette);
    const TabCenter::StripItem& item() const { return m_item; }
    bool editing() const;
    // The rename field while editing, else none.
    QLineEdit* field() const { return m_field; }
    QAbstractButton* closeButton() const { return m_close; }
    bool hovered() const { return m_hover; }
    // The context menu's items for this chip; the caller owns the menu.
    QMenu* makeContextMenu(QWidget* parent = nullptr);
    // The title as drawn, shortened in the middle to fit.
    QString shownTitle() const;
    QColor labelColor() const;
    QColor borderColor() const;
    double borderWidth() const { return m_item.active ? 1.5 : 1.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncEditing();
    void layoutChildren();
    void refreshTexts();
    QFont titleFont() const;

    TabCenter& m_tabs;
    TabCenter::StripItem m_item;
    TabStripPalette m_palette;
    std::weak_ptr<TermSession> m_host;
    bool m_hover = false;
    QPointer<QLineEdit> m_field;
    QAbstractButton* m_close = nullptr;
};
