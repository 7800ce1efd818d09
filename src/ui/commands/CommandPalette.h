#pragma once
// The command palette: a query field over the filtered list of PaletteCommands, driven by the keyboard
// (Up, Down, Return, Escape) or a click. It opens over a window while its window's paletteOpen is
// set; choosing an entry runs it and then the host's close action. The list is built again from the live
// models for every key press and every run, so its titles always show the present state.
#include "core/app/PaletteCommands.h"
#include "core/theme/CyberTheme.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class DrawerWindowState;
class QLabel;
class QLineEdit;
class QListWidget;
class SessionLog;
class TabCenter;
class ThemeStore;
class WindowKeyboard;

class CommandPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int paletteWidth = 560;
    static constexpr int paletteHeight = 420;
    static inline const QString placeholder = QStringLiteral("Type a command…  e.g. “slot 2 radar”");

    // The palette's models, with the menus' terminal actions on `tabs`' current session.
    static PaletteCommands::Env env(ThemeStore& themes, DrawerWindowState& drawerState, SessionLog& log,
                                    TabCenter& tabs);

    // `keyboard` is its window's keeper, which gives the query field the keyboard as the palette opens.
    CommandPalette(ThemeStore& themes, DrawerWindowState& drawerState, TabCenter& tabs, SessionLog& log,
                   std::function<void()> close, WindowKeyboard& keyboard, QWidget* parent = nullptr);

    // Its fixed size, or the area's where that is smaller (the list scrolls).
    void fitTo(const QSize& available);

    QString query() const;
    void setQuery(const QString& query);
    int selected() const { return m_sel; }
    QList<PaletteCommands::Cmd> results() const;
    // Runs the selected result, then close; nothing when no result is selected.
    void run();

    const CyberTheme& theme() const { return m_theme; }
    QLineEdit* field() const { return m_field; }
    QListWidget* list() const { return m_list; }
    // What the palette says when the query matches no command; empty while something matches.
    QString noMatchText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void select(int index);
    void applyTheme();

    ThemeStore& m_themes;
    DrawerWindowState& m_drawerState;
    SessionLog& m_log;
    TabCenter& m_tabs;
    std::function<void()> m_close;
    QPointer<WindowKeyboard> m_keyboard;
    bool m_opened = false;
    CyberTheme m_theme;
    QLineEdit* m_field = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_none = nullptr;
    int m_sel = 0;
};
