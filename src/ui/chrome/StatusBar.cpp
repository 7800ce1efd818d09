/*
 * Builds the row of labels, buttons and menus once in the constructor, and afterwards restyles,
 * refills or folds it. Clicks on the drawer switches and text-size buttons change the models, and
 * the bar shows the result when their signals come back. A theme change runs applyTheme(), which
 * copies the theme, recolours the parts and ends in refresh(); the other signals go to refresh()
 * directly. Texts set there can alter the room the row needs, and the layout request that follows,
 * like a resize, makes fold() decide anew which buttons keep their titles.
 */
#include "ui/chrome/StatusBar.h"

#include "core/app/StatusLine.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/SessionContext.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/chrome/ShellStatusLine.h"
#include "ui/chrome/StatusClock.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/render/RenderMenu.h"
#include "ui/sessionlog/LoggingButton.h"
#include "ui/theme/PromptStylePicker.h"
#include "ui/theme/ThemeActionContext.h"
#include "ui/theme/ThemeMenuItems.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace {

QLabel* chromeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(ChromeStyle::chrome());
    // Plain text shows a theme or program name holding < or & as it is, instead of reading it as
    // markup.
    label->setTextFormat(Qt::PlainText);
    // A fixed policy makes the label's whole size hint count in the row's minimum width, which
    // fold() compares with the bar's width.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

StatusBar::StatusBar(const Models& models, QWidget* parent)
    : QWidget(parent), m_themes(models.themes), m_drawer(models.drawerState.model()), m_drawerState(models.drawerState),
      m_session(&models.session), m_theme(models.themes.theme())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Favorites& favs = models.favorites;
    const ThemeActions::Env* themeActions = models.themeActions;
    // A caller's environment is used as given; without one, the bar makes its own and keeps it in
    // a member so that it lasts beyond this constructor.
    if (!themeActions) {
        m_ownThemeActions = std::make_unique<ThemeActionContext>(this, models.library, &m_themes);
        themeActions = &m_ownThemeActions->env();
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    // The bar's narrowest is its own (minimumSizeHint, buttons folded), not the row's as it stands.
    row->setSizeConstraint(QLayout::SetNoConstraint);

    m_shellState = chromeLabel(this);
    m_themeName = chromeLabel(this);
    m_statusLine = new ShellStatusLine(m_themes, models.session, this);
    m_logging = new LoggingButton(m_theme, models.log, this);
    m_clock = new StatusClock(m_themes, m_drawer.defaults(), models.clockTick, this);

    DrawerModel& drawer = m_drawer;
    // The lambda's reference is bound to the model itself, so it still holds after this local name
    // is gone. The title is left empty here; refresh() sets it from the switch's state.
    m_shuffle = new OutlineButton(
        QString(), QStringLiteral("shuffle"), {}, [&drawer] { drawer.setShuffle(!drawer.shuffle()); }, this);
    m_hack = new OutlineButton(
        QString(), QStringLiteral("exclamationmark.triangle"), {}, [&drawer] { drawer.togglePanic(); }, this);

    ThemeStore& themes = m_themes;
    // The size buttons and their number sit in a row of their own, 4 apart instead of the bar's 8,
    // and count as one item in the bar.
    auto* sizes = new QWidget(this);
    auto* sizeRow = new QHBoxLayout(sizes);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(4);
    m_smaller = new OutlineButton(
        QString(), QStringLiteral("textformat.size.smaller"), {}, [&themes] { themes.bumpFont(-1); }, sizes);
    m_fontSize = chromeLabel(sizes);
    m_larger = new OutlineButton(
        QString(), QStringLiteral("textformat.size.larger"), {}, [&themes] { themes.bumpFont(+1); }, sizes);
    sizeRow->addWidget(m_smaller);
    sizeRow->addWidget(m_fontSize);
    sizeRow->addWidget(m_larger);

    m_commands = new OutlineButton(
        QStringLiteral("Commands"), QStringLiteral("command"), {},
        [drawerState = &m_drawerState] { drawerState->openPalette(); }, this);
    m_addPane = new OutlineButton(
        QStringLiteral("Add Pane"), QStringLiteral("plus.rectangle"), {}, [&drawer] { drawer.addSlot(); }, this);
    m_widgets = new OutlineButton(
        QStringLiteral("Widgets"), QStringLiteral("sidebar.right"), {}, [&drawer] { drawer.toggle(); }, this);

    m_themeMenu = new OutlineButton(QStringLiteral("Theme"), QStringLiteral("paintpalette"), {}, {}, this);
    m_themeItems = new ThemeMenuItems(m_themes, *themeActions, models.openThemeEditor, favs, this);
    auto* themeMenu = new QMenu(m_themeMenu);
    m_themeItems->bind(themeMenu);
    m_themeMenu->setMenu(themeMenu);

    m_shellMenu = new OutlineButton(QStringLiteral("Shell"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                    {}, {}, this);
    m_shellMenu->setToolTip(QStringLiteral("Prompt style"));
    auto* shellMenu = new QMenu(m_shellMenu);
    PromptStylePicker::bindMenu(shellMenu, favs, m_themes.catalog(), models.shell);
    m_shellMenu->setMenu(shellMenu);

    if (models.render)
        m_render = new RenderMenu(m_theme, *models.render, this);

    row->addWidget(m_shellState);
    row->addWidget(m_themeName);
    row->addWidget(m_statusLine);
    row->addWidget(m_logging);
    row->addStretch(1); // the row's spacing keeps it at least 4 wide
    row->addWidget(m_clock);
    for (QWidget* item : std::initializer_list<QWidget*>{m_shuffle, m_hack, sizes, m_commands, m_addPane, m_widgets,
                                                         m_themeMenu, m_shellMenu, m_render})
        row->addWidget(item);

    ChromeTheme::follow(m_themes, this, [this] { applyTheme(); });
    connect(&m_themes, &ThemeStore::fontSizeChanged, this, &StatusBar::refresh);
    connect(&m_drawer, &DrawerModel::shuffleChanged, this, &StatusBar::refresh);
    connect(&m_drawer, &DrawerModel::panicChanged, this, &StatusBar::refresh);
    connect(&models.session, &SessionContext::programNameChanged, this, &StatusBar::refresh);
    applyTheme();
}

// Defined here, where ThemeActionContext is a complete type: the header only declares it, and the
// unique_ptr member needs the full definition to delete it.
StatusBar::~StatusBar() = default;

void StatusBar::setShellAlive(bool alive)
{
    if (alive == m_alive)
        return;
    m_alive = alive;
    refresh();
}

// The copy comes first because refresh() and paintEvent() read m_theme. refresh() closes the
// method since the shell state and the two switches take colours that depend on both theme and
// state.
void StatusBar::applyTheme()
{
    m_theme = m_themes.theme();
    m_logging->setTheme(m_theme);
    m_render->setTheme(m_theme);
    ChromeStyle::styleMenu(m_themeMenu->menu(), m_theme);
    ChromeStyle::styleMenu(m_shellMenu->menu(), m_theme);
    const QColor fg80 = CyberTheme::color(m_theme.fg, 0.8);
    ChromeStyle::setTextColor(m_themeName, m_theme.primaryColor());
    ChromeStyle::setTextColor(m_fontSize, fg80);
    m_smaller->setColor(fg80);
    m_larger->setColor(fg80);
    m_commands->setColor(fg80);
    const QColor secondary = CyberTheme::color(StatusLine::secondaryButtonColor(m_theme));
    m_addPane->setColor(secondary);
    m_widgets->setColor(m_theme.primaryColor());
    m_themeMenu->setColor(secondary);
    m_shellMenu->setColor(secondary);
    refresh();
}

void StatusBar::refresh()
{
    const StatusLine::Item state =
        StatusLine::shellState(m_alive, m_session ? m_session->programName() : SessionContext::defaultProgramName);
    m_shellState->setText(state.text);
    ChromeStyle::setTextColor(m_shellState, m_alive ? m_theme.okColor() : m_theme.alertColor());
    m_themeName->setText(StatusLine::themeLabel(ThemeName::shown(m_theme)));
    m_fontSize->setText(StatusLine::fontSizeText(m_themes.fontSize()));

    const bool shuffle = m_drawer.shuffle();
    m_shuffle->setTitle(StatusLine::shuffleTitle(shuffle));
    m_shuffle->setColor(shuffle ? m_theme.okColor() : CyberTheme::color(m_theme.fg, 0.6));
    const bool panic = m_drawer.panicOn();
    m_hack->setTitle(StatusLine::hackModeTitle(panic));
    m_hack->setColor(panic ? m_theme.alertColor() : CyberTheme::color(m_theme.fg, 0.6));
    update();
}

// In a narrow window these keep their symbol and lose their title (named in a tooltip) rather than
// clipping it; a folded button is its symbol's size, never an empty box around it.
QList<OutlineButton*> StatusBar::foldable() const
{
    // fold() walks this list front to back, so Theme loses its title first and Commands last.
    return {m_themeMenu, m_widgets, m_addPane, m_commands};
}

// The width needed with no button folded is worked out first, so the outcome does not depend on
// which are folded now, and buttons unfold again when room returns. If 900 is needed, 850 is
// there, and Theme and Widgets would save 40 and 45, Theme folds (860 still needed), Widgets folds
// (815), and the other two keep their titles.
void StatusBar::fold()
{
    const QList<OutlineButton*> buttons = foldable();
    int need = layout()->minimumSize().width();
    for (OutlineButton* button : buttons)
        if (button->isFolded())
            need += button->foldSaving();
    for (OutlineButton* button : buttons) {
        const bool folds = need > width();
        if (folds)
            need -= button->foldSaving();
        button->setFolded(folds);
    }
}

// Starts from the row as it stands and takes off what the unfolded buttons could still save;
// folded ones are already counted small. A larger answer could keep a window from getting narrow
// enough for fold() to act.
QSize StatusBar::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    for (OutlineButton* button : foldable())
        if (!button->isFolded())
            size.rwidth() -= button->foldSaving();
    return size;
}

bool StatusBar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A wider item (a longer theme name, a bigger text size) can leave too little room.
    if (event->type() == QEvent::LayoutRequest)
        fold();
    return handled;
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fold();
}

// The line along the top is painted by the bar itself, one pixel high at half strength; the row's
// top margin of 6 keeps the parts clear of it.
void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_theme.panelColor());
    p.fillRect(QRectF(0, 0, width(), 1), CyberTheme::color(m_theme.primary, 0.5));
}
