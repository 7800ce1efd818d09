#include "ui/window/OverlayLayer.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/theme/ThemeStore.h"
#include "platform/PlatformServices.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/FloatingPanel.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"

#include <QApplication>
#include <QTimer>

OverlayLayer::OverlayLayer(ContentView& view, const Keychain* keychain)
    : QWidget(&view), m_view(view), m_keychain(keychain)
{
    hide();
    m_dimmer = new Dimmer([&view] { view.closeOverlays(); }, this);
    // The dimmer and the panel must show over the terminals' GPU surfaces too.
    TerminalView::coverWhileShown(*this);
    connect(&view.drawerState(), &DrawerWindowState::panelsChanged, this, &OverlayLayer::refresh);
    connect(&view.drawer(), &DrawerModel::slotsChanged, this, &OverlayLayer::refresh);
    // After the root view has taken the layer in (a change of parent hides a widget).
    QTimer::singleShot(0, this, &OverlayLayer::refresh);
}

void OverlayLayer::refresh()
{
    DrawerWindowState& drawerState = m_view.drawerState();
    char kind = 0;
    int slot = -1;
    // The window's own panels: the overlays stack picker, settings, palette from the bottom up; the top
    // one is what shows.
    if (drawerState.paletteOpen()) {
        kind = 'c';
    } else if (drawerState.settingsSlot()) {
        kind = 's';
        slot = *drawerState.settingsSlot();
    } else if (drawerState.pickerSlot()) {
        kind = 'p';
        slot = *drawerState.pickerSlot();
    }
    bool made = false;
    bool closed = false;
    if (kind != m_kind || slot != m_slot || (kind && !m_panel)) {
        closed = m_panel != nullptr;
        if (m_panel) {
            // Its own key handler may be what closed it.
            m_panel->hide();
            m_panel->deleteLater();
        }
        m_kind = kind;
        m_slot = slot;
        const auto close = [view = &m_view] { view->closeOverlays(); };
        const CyberTheme theme = m_view.themes().theme();
        if (kind == 'p')
            m_panel = new WidgetPicker(theme, drawerState, slot, close, m_view.keyboard(), this);
        else if (kind == 's')
            m_panel = new SlotSettingsEditor(
                theme, drawerState.model(), slot, close,
                {.keychain = m_keychain, .locationSource = m_view.context().platform.locationSource}, this);
        else if (kind == 'c')
            m_panel = new CommandPalette(m_view.themes(), drawerState, m_view.context().tabs, m_view.context().log,
                                         close, m_view.keyboard(), this);
        else
            m_panel = nullptr;
        made = m_panel != nullptr;
        if (m_panel) {
            m_panel->installEventFilter(this);
            // The panel holds the keyboard until it closes: giving it to the terminal (the main window
            // shown again) would only pull it out for a moment, long enough to lose a key. Before it
            // shows: a panel that gives its own field the keyboard as it shows does so after this, and the
            // field is the place.
            m_view.keyboard().hold(*m_panel);
        }
    }
    setVisible(m_panel != nullptr);
    // Closed, not replaced: the keyboard goes back to where the user was when it opened.
    if (closed && !m_panel)
        m_view.keyboard().letGo();
    if (m_panel) {
        raise();
        place();
    }
    // Only a new panel takes the keyboard: a refresh for an unrelated change must not pull it out of the
    // field the user is typing in.
    if (made)
        m_panel->show();
}

void OverlayLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OverlayLayer::place()
{
    m_dimmer->setGeometry(rect());
    if (!m_panel)
        return;
    if (auto* floating = qobject_cast<FloatingPanel*>(m_panel.data()))
        floating->fitTo(size());
    else if (auto* palette = qobject_cast<CommandPalette*>(m_panel.data()))
        palette->fitTo(size());
    centrePanel();
}

void OverlayLayer::centrePanel()
{
    // At the size the panel took for this area: its size is fixed, and its size hint says nothing of it.
    const QSize size = m_panel->size();
    m_panel->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    // The settings grow with their messages and status line; the panel stays centred as it does.
    if (watched == m_panel && event->type() == QEvent::Resize)
        centrePanel();
    return QWidget::eventFilter(watched, event);
}
