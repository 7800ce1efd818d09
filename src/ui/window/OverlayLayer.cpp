#include "ui/window/OverlayLayer.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/theme/ThemeStore.h"
#include "platform/PlatformServices.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/FloatingPanel.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

OverlayLayer::OverlayLayer(ContentView& view, const Keychain* keychain)
    : QWidget(&view), m_view(view), m_keychain(keychain)
{
    hide();
    m_dimmer = new Dimmer([this] { clickedBeside(); }, this);
    m_dimmer->installEventFilter(this);
    // The title bar is left out of the layer (its mask), so it moves and activates the window; this keeps
    // it dimmed with the rest.
    m_titleShade = new Dimmer({}, &view);
    m_titleShade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleShade->hide();
    m_notice = new QLabel(libraryNoticeText, this);
    m_notice->setObjectName(QStringLiteral("libraryNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setAutoFillBackground(true);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    // The dimmer and the panel must show over the terminals' GPU surfaces too.
    TerminalView::coverWhileShown(*this);
    connect(&view.drawerState(), &DrawerWindowState::panelsChanged, this, &OverlayLayer::refresh);
    connect(&view.drawer(), &DrawerModel::slotsChanged, this, &OverlayLayer::refresh);
    // After the root view has taken the layer in (a change of parent hides a widget).
    QTimer::singleShot(0, this, &OverlayLayer::refresh);
}

void OverlayLayer::clickedBeside()
{
    // Settings typed but not saved (a new API key) are not thrown away by a click that missed the sheet:
    // it stays, and Save, Cancel or Escape decide.
    if (auto* editor = qobject_cast<SlotSettingsEditor*>(m_panel.data()); editor && editor->form().edited())
        return;
    m_view.closeOverlays();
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
        m_notice->hide();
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
    m_titleShade->setVisible(m_panel && !titleBarRect().isEmpty());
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
    // Between the title bar and the status bar, so the panel never covers the window's own chrome (a
    // floating panel's glow is the panel's too).
    const QSize area = panelArea().size();
    const int glow = 2 * FloatingPanel::glowRadius;
    if (auto* floating = qobject_cast<FloatingPanel*>(m_panel.data()))
        floating->fitTo(area - QSize(glow, glow));
    else if (auto* palette = qobject_cast<CommandPalette*>(m_panel.data()))
        palette->fitTo(area);
    centrePanel();
    const QRect title = titleBarRect();
    if (title.isEmpty()) {
        clearMask();
    } else {
        setMask(QRegion(rect()).subtracted(QRegion(title).subtracted(m_panel->geometry())));
        m_titleShade->setGeometry(QRect(mapTo(&m_view, title.topLeft()), title.size()));
        m_titleShade->raise();
        raise();
    }
}

QRect OverlayLayer::titleBarRect() const
{
    const QWidget* bar = m_view.titleBar();
    if (!bar || !bar->isVisible())
        return {};
    return QRect(mapFromGlobal(bar->mapToGlobal(QPoint())), bar->size());
}

bool OverlayLayer::keepsPanel(const QPoint& at)
{
    const auto covers = [&](const QWidget* part) {
        return part && part->isVisible() &&
               QRect(mapFromGlobal(part->mapToGlobal(QPoint())), part->size()).contains(at);
    };
    // The status bar is the window's, not something outside the panel.
    if (covers(m_view.statusBar()))
        return true;
    // A chip pressed to be dragged onto a slot: the slot's kind cannot change under an open panel, and
    // closing the panel would throw away what was typed in it. A word says what to do instead.
    const ChipStrip* library = m_view.findChild<ChipStrip*>();
    if (!covers(library))
        return false;
    const CyberTheme theme = m_view.themes().theme();
    m_notice->setFont(ChromeStyle::mono(11, QFont::Bold));
    ChromeStyle::setTextColor(m_notice, theme.alertColor());
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::Window, theme.panelColor());
    m_notice->setPalette(palette);
    m_notice->setGeometry(QRect(mapFromGlobal(library->mapToGlobal(QPoint())), library->size()));
    m_notice->show();
    m_notice->raise();
    if (m_panel)
        m_panel->raise();
    return true;
}

void OverlayLayer::centrePanel()
{
    // At the size the panel took for this area: its size is fixed, and its size hint says nothing of it.
    const QSize size = m_panel->size();
    const QRect area = panelArea();
    m_panel->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

QRect OverlayLayer::panelArea() const
{
    QRect area = rect();
    if (const QRect title = titleBarRect(); !title.isEmpty())
        area.setTop(title.bottom() + 1);
    if (const QWidget* bar = m_view.statusBar(); bar && bar->isVisible())
        area.setBottom(mapFromGlobal(bar->mapToGlobal(QPoint())).y() - 1);
    return area.isValid() ? area : rect();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    // The settings grow with their messages and status line; the panel stays centred as it does.
    if (watched == m_panel && event->type() == QEvent::Resize)
        centrePanel();
    if (watched == m_dimmer &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        keepsPanel(static_cast<QMouseEvent*>(event)->position().toPoint() + m_dimmer->pos()))
        return true;
    return QWidget::eventFilter(watched, event);
}
