/*
 * Builds the terminal's pane as a widget tree and keeps it in step with its session through
 * signals and an event filter. Whether the shell is alive is held by the inner terminal pane: the
 * Restart button, Return on a dead terminal and a shell started elsewhere all end in
 * setAlive(true), and the pane's aliveChanged signal then shows or hides the banner and is passed
 * on to the window. Colours arrive through apply(), which hands them to the child parts and
 * restyles the header when the theme differs. The title and the working directory are read afresh
 * from the session at each update, so the labels are never the source of either.
 */
#include "ui/window/MainPane.h"

#include "core/app/ChromeText.h"
#include "core/shell/SessionContext.h"
#include "core/term/RenderSettings.h"
#include "ui/commands/SessionActions.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/term/CommandGutter.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pixel sizes are whole numbers in QFont, so a fraction is dropped: 12.5 gives 12.
QFont monoFont(qreal pixels, QFont::Weight weight)
{
    QFont font = ChromeStyle::chrome();
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace

// ---- banner ---------------------------------------------------------------------------------------

ShellExitedBanner::ShellExitedBanner(const CyberTheme& theme, std::function<void()> restart, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_restart(std::move(restart))
{
    // The background comes from paintEvent, not from a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    // Reads "[Process exited (?)]" until the first setCode.
    m_exit = new QLabel(exitText(std::nullopt), this);
    m_exit->setFont(monoFont(12, QFont::DemiBold));
    m_exit->setTextFormat(Qt::PlainText);
    m_hint = new QLabel(QStringLiteral("Press Return to restart"), this);
    m_hint->setFont(monoFont(12, QFont::Medium));
    m_hint->setTextFormat(Qt::PlainText);
    m_button = new Keyless<QPushButton>(QStringLiteral("Restart Shell"), this);
    m_button->setFont(monoFont(11, QFont::DemiBold));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_restart)
            m_restart();
    });
    row->addWidget(m_exit);
    row->addWidget(m_hint);
    // The stretch takes the spare width and keeps the button at the right edge; the fixed 8 pixels
    // hold a gap when there is none to spare.
    row->addSpacing(8);
    row->addStretch(1);
    row->addWidget(m_button);
    // Last, because it styles both labels and the button, which must exist by now.
    setTheme(theme);
}

QString ShellExitedBanner::exitText(std::optional<int> code)
{
    // The test is on the optional, not on the number, so an exit code of 0 prints "0".
    return QStringLiteral("[Process exited (%1)]").arg(code ? QString::number(*code) : QStringLiteral("?"));
}

void ShellExitedBanner::setCode(std::optional<int> code)
{
    m_exit->setText(exitText(code));
}

QString ShellExitedBanner::text() const
{
    return m_exit->text();
}

void ShellExitedBanner::setTheme(const CyberTheme& theme)
{
    // Kept as well as applied: paintEvent reads the panel and alert colours from it.
    m_theme = theme;
    m_exit->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(theme.alertColor())));
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(CyberTheme::color(theme.fg, 0.85))));
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 5px; "
                                           "padding: 3px 10px; }")
                                .arg(ChromeStyle::css(theme.primaryColor()), ChromeStyle::css(theme.bgColor())));
    update();
}

void ShellExitedBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill comes first, or it would cover the line along the top edge.
    p.fillRect(rect(), CyberTheme::color(m_theme.panel, 0.95));
    p.fillRect(QRect(0, 0, width(), 1), CyberTheme::color(m_theme.alert, 0.5));
}

// ---- dimmer ---------------------------------------------------------------------------------------

Dimmer::Dimmer(std::function<void()> action, QWidget* parent) : QWidget(parent), m_action(std::move(action)) {}

void Dimmer::mousePressEvent(QMouseEvent* event)
{
    // An accepted press does not travel on to the parent widget. With an empty action the press is
    // swallowed and nothing else happens.
    event->accept();
    if (m_action)
        m_action();
}

void Dimmer::paintEvent(QPaintEvent*)
{
    // 0.55 * 255 is 140.25, cut to an alpha of 140.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(0.55 * 255)));
}

// ---- pane -----------------------------------------------------------------------------------------

MainPane::MainPane(const std::shared_ptr<TermSession>& term, TabCenter& tabs, TerminalParts& parts,
                   const CyberTheme& theme, double fontSize, bool idle, QWidget* parent)
    : QWidget(parent), m_term(term), m_isMain(tabs.mainSession() == term), m_theme(theme)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1); // inside the outline
    column->setSpacing(0);

    m_header = new QWidget(this);
    // A plain QWidget paints its palette's Window colour only with this set; restyle() sets that
    // colour for the header, the square and the hairline.
    m_header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    m_square = new QWidget(m_header);
    m_square->setFixedSize(8, 8);
    m_square->setAutoFillBackground(true);
    m_badge = new QLabel(QStringLiteral("^⇧M"), m_header);
    m_badge->setFont(ChromeStyle::chrome());
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(26, 16);
    m_badge->setToolTip(QStringLiteral("Ctrl+Shift+M or Ctrl+Shift+F focuses the terminal"));
    // m_isMain is worked out once, as the pane is made, so the badge is shown or hidden for good
    // here.
    m_badge->setVisible(m_isMain);
    m_title = new QLabel(m_header);
    m_title->setFont(ChromeStyle::chromeBig());
    m_title->setTextFormat(Qt::PlainText);
    m_cwd = new QLabel(m_header);
    m_cwd->setFont(ChromeStyle::chrome());
    // A folder's name is the user's (or a program's, through OSC 7): shown as written, never as markup.
    m_cwd->setTextFormat(Qt::PlainText);
    // With its width ignored by the layout, a long path cannot widen the window; the label takes
    // what the other header parts leave.
    m_cwd->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A resize of the label cuts the path anew, in eventFilter.
    m_cwd->installEventFilter(this);
    m_clear = new OutlineButton(
        QStringLiteral("Clear"), QStringLiteral("clear"), CyberTheme::color(theme.fg, 0.7),
        [this] { SessionActions::clearTerminal(*m_term); }, m_header);
    row->addWidget(m_square);
    row->addWidget(m_badge);
    row->addWidget(m_title);
    row->addWidget(m_cwd, 1);
    row->addWidget(m_clear);
    column->addWidget(m_header);
    m_hairline = new QWidget(this);
    m_hairline->setFixedHeight(1);
    m_hairline->setAutoFillBackground(true);
    column->addWidget(m_hairline);

    m_area = new QWidget(this);
    auto* termRow = new QHBoxLayout(m_area);
    termRow->setContentsMargins(12, 10, 12, 10);
    termRow->setSpacing(0);
    m_gutter = new CommandGutter(theme, term, m_area);
    // Before the pane: making it registers the session, which names a command's program at once.
    connect(&m_term->ctx(), &SessionContext::programNameChanged, this, &MainPane::updateTitle);
    // Another window's header follows its tab's name and label.
    connect(&tabs, &TabCenter::stripRevisionChanged, this, &MainPane::updateTitle);
    updateTitle();
    m_pane = new TerminalPane(term, tabs, parts, theme, fontSize, idle, m_area);
    m_pane->setExitShownByHost(true); // the banner says it
    termRow->addWidget(m_gutter);
    termRow->addWidget(m_pane, 1);
    column->addWidget(m_area, 1);
    // The banner is in no layout, so each resize of this area has to place it again.
    m_area->installEventFilter(this);

    m_banner = new ShellExitedBanner(
        theme, [this] { restart(); }, m_area);
    // An explicit hide keeps it out of sight when the parent is shown.
    m_banner->hide();
    // A terminal's GPU surface would hide the banner and its button.
    TerminalView::coverWhileShown(*m_banner);

    // The exit code is read as the shell dies, before the banner shows, so an older code is not
    // seen. The signal goes on last, when the banner already matches the new state.
    connect(m_pane, &TerminalPane::aliveChanged, this, [this](bool alive) {
        if (!alive)
            m_banner->setCode(m_term->ctx().shellExitCode());
        m_banner->setVisible(!alive);
        if (!alive)
            placeBanner();
        emit aliveChanged(alive);
    });
    // A shell started again by other means (the menu, a prompt change) takes the banner away.
    connect(&m_term->ctx(), &SessionContext::quorShellStarted, this, [this] { setAlive(true); });
    connect(&m_term->ctx(), &SessionContext::cwdChanged, this, &MainPane::updateCwd);
    // Return on a dead terminal restarts its shell, as the banner's button does.
    if (terminal())
        terminal()->installEventFilter(this);
    restyle();
    // The label is not laid out yet, so this cut is provisional; the resize from the first layout
    // makes it again.
    updateCwd();
}

TerminalView* MainPane::terminal() const
{
    return m_pane->view();
}

bool MainPane::alive() const
{
    return m_pane->alive();
}

void MainPane::setAlive(bool alive)
{
    // The banner is not touched here; it follows the pane's aliveChanged signal.
    m_pane->setAlive(alive);
}

void MainPane::restart()
{
    // Alive comes first: the Return filter acts only on a dead terminal, so a second Return does
    // not ask for another restart.
    setAlive(true);
    m_term->restartShell();
}

QString MainPane::titleText() const
{
    return m_title->text();
}

QString MainPane::cwdText() const
{
    return m_term->ctx().displayCwd();
}

void MainPane::apply(const CyberTheme& theme, double fontSize, bool idle)
{
    // Compared before m_theme is overwritten. A new font size or idle state alone leaves the
    // header's style sheets as they are.
    const bool themeChanged = theme.id != m_theme.id || theme.bg != m_theme.bg || theme.primary != m_theme.primary ||
                              theme.panel != m_theme.panel || theme.fg != m_theme.fg;
    m_theme = theme;
    m_pane->apply(theme, fontSize, idle);
    m_gutter->setTheme(theme);
    m_banner->setTheme(theme);
    if (themeChanged)
        restyle();
}

void MainPane::restyle()
{
    // A changed copy is set back, so the palette's other roles stay as they were.
    QPalette header = m_header->palette();
    header.setColor(QPalette::Window, m_theme.panelColor());
    m_header->setPalette(header);
    QPalette line = m_hairline->palette();
    line.setColor(QPalette::Window, m_theme.lineColor());
    m_hairline->setPalette(line);
    QPalette square = m_square->palette();
    square.setColor(QPalette::Window, m_theme.secondaryColor());
    m_square->setPalette(square);
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 3px;")
                               .arg(ChromeStyle::css(m_theme.bgColor()), ChromeStyle::css(m_theme.primaryColor())));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(m_theme.primaryColor())));
    m_cwd->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(CyberTheme::color(m_theme.fg, 0.5))));
    m_clear->setColor(CyberTheme::color(m_theme.fg, 0.7));
    // The pane's own background and outline are painted from m_theme, so they need a repaint too.
    update();
}

void MainPane::updateTitle()
{
    // The main pane's title depends on the running program alone; another pane's also takes in the
    // session's custom name and command.
    m_title->setText(
        m_isMain ? ChromeText::paneTitle(m_term->ctx().programName())
                 : ChromeText::otherPaneTitle(m_term->customName(), m_term->command(), m_term->ctx().programName()));
}

void MainPane::updateCwd()
{
    // The tooltip gets the whole path, while the label may hold a cut one; cwdText() therefore
    // asks the session, not the label.
    const QString full = cwdText();
    m_cwd->setToolTip(plainToolTip(full));
    // The head goes, so the end of a long path stays in view.
    m_cwd->setText(m_cwd->fontMetrics().elidedText(full, Qt::ElideLeft, qMax(0, m_cwd->width())));
}

void MainPane::placeBanner()
{
    // Sits inside the layout's margins at the bottom. For an area of 800 by 500 with margins of 12
    // and 10 and a banner 40 high: x is 12, y is 500 - 10 - 40 = 450, width is 800 - 24 = 776.
    const int height = m_banner->sizeHint().height();
    const QMargins margins = m_area->layout()->contentsMargins();
    m_banner->setGeometry(margins.left(), m_area->height() - margins.bottom() - height,
                          m_area->width() - margins.left() - margins.right(), height);
    // Keeps it above the gutter and the terminal pane, which share its parent.
    m_banner->raise();
}

bool MainPane::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes are only observed: they fall through to the base call, so the widgets still handle
    // them.
    if (watched == m_area && event->type() == QEvent::Resize)
        placeBanner();
    else if (watched == m_cwd && event->type() == QEvent::Resize)
        updateCwd();
    else if (watched == terminal() && event->type() == QEvent::KeyPress && !alive()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is masked out. Return with
        // Shift, Ctrl or Alt does not match and goes on to the terminal.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            restart();
            // Swallowed, so the key that restarts the shell is not also typed into it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // A one-pixel pen is centred on its path, so half a pixel of inset puts the stroke on whole
    // pixels: at a width of 200 the path runs from 0.5 to 199.5 and the stroke fills the first and
    // last columns. The layout's margin of 1 leaves them uncovered.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // Filled before the outline is drawn, or the fill would cover the stroke's inner half.
    p.fillPath(frame, m_theme.bgColor());
    p.setPen(QPen(CyberTheme::color(m_theme.primary, 0.45), 1));
    p.drawPath(frame);
}
