/*
 * Draws a window's title row and does the work of a window frame: moving, maximising, minimising
 * and closing. The name, subtitle and version are painted, so paintEvent() has to keep them clear
 * of the menu bar and the two buttons, which are child widgets placed by hand without a layout.
 * The texts are worked out at painting time, so a changed directory, program or name needs only
 * update(). A theme change replaces the m_theme copy, which the buttons read through a pointer,
 * then restyles and places the menu bar again.
 */
#include "ui/chrome/TitleBar.h"

#include "core/app/ChromeText.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeStore.h"
#include "platform/X11MapState.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/theme/NeonShadow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int kItemGap = 6;
// Also the menu bar's distance from the left edge. On the right it is split: 6 lie beyond the
// close button and 6 between the version and the minimise button.
constexpr int kVersionPad = 12;
constexpr qreal kGlowRadius = 6;
constexpr int kButtonSize = 22;
constexpr int kButtonGap = 2;

// A window button of the bar, drawn in the theme's colours: a bar for minimise, a cross for close.
class WindowButton : public Keyless<QAbstractButton> {
public:
    enum class Glyph { minimise, close };
    // The theme is held by pointer, not copied: it points at the title bar's m_theme, so a new
    // theme needs only a repaint. It must stay valid for as long as the button paints.
    WindowButton(Glyph glyph, const CyberTheme* theme, QWidget* parent)
        : Keyless(parent), m_glyph(glyph), m_theme(theme)
    {
        setFixedSize(kButtonSize, kButtonSize);
        setCursor(Qt::ArrowCursor);
        // Hover makes the button repaint as the pointer enters and leaves; paintEvent() merely
        // asks underMouse() and would otherwise keep a stale look.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = underMouse() || isDown();
        if (hot) {
            const quint32 fill = m_glyph == Glyph::close ? m_theme->alert : m_theme->primary;
            p.setPen(Qt::NoPen);
            p.setBrush(CyberTheme::color(fill, 0.25));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        const QColor ink = hot ? (m_glyph == Glyph::close ? CyberTheme::color(m_theme->alert) : m_theme->primaryColor())
                               : CyberTheme::color(m_theme->fg, 0.6);
        p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        // Insets of 7 in a 22 pixel button leave a mark from 7 to 15 each way; the cross joins its
        // corners, and the minimise bar lies at 11 + 3 = 14, below the middle.
        const QRectF mark = QRectF(rect()).adjusted(7, 7, -7, -7);
        if (m_glyph == Glyph::minimise) {
            p.drawLine(QPointF(mark.left(), mark.center().y() + 3), QPointF(mark.right(), mark.center().y() + 3));
        } else {
            p.drawLine(mark.topLeft(), mark.bottomRight());
            p.drawLine(mark.topRight(), mark.bottomLeft());
        }
    }

private:
    Glyph m_glyph;
    const CyberTheme* m_theme;
};

} // namespace

TitleBar::TitleBar(ThemeStore& themes, SessionContext& session, QWidget* parent)
    : QWidget(parent), m_session(&session), m_theme(themes.theme())
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_minimise = new WindowButton(WindowButton::Glyph::minimise, &m_theme, this);
    m_minimise->setObjectName(QStringLiteral("minimise"));
    m_minimise->setToolTip(QStringLiteral("Minimise"));
    m_close = new WindowButton(WindowButton::Glyph::close, &m_theme, this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Close"));
    // Through the window's own close, so the main window hides and a tab window ends as it would by the
    // window manager's close.
    connect(m_close, &QAbstractButton::clicked, this, [this] { window()->close(); });
    // Minimised as the window manager's own button does: brought back through the manager, then hidden and
    // shown again by its tab group, the window comes up on screen, not as an icon.
    connect(m_minimise, &QAbstractButton::clicked, this, [this] {
        window()->showMinimized();
        X11MapState::comeUpNormal(window()->windowHandle());
    });
    placeButtons();
    ChromeTheme::follow(themes, this, [this, &themes] {
        m_theme = themes.theme();
        // The style sheet can change the menu bar's size hint, so it is set before the bar is
        // placed.
        styleMenuBar();
        placeMenuBar();
        m_minimise->update();
        m_close->update();
        update();
    });
    connect(&session, &SessionContext::cwdChanged, this, qOverload<>(&QWidget::update));
    connect(&session, &SessionContext::programNameChanged, this, qOverload<>(&QWidget::update));
}

// An empty optional gives the subtitle back to the session's program name; a set but empty string
// still counts as a name.
void TitleBar::setName(const std::optional<QString>& name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

QString TitleBar::subtitle() const
{
    if (m_name)
        return ChromeText::titleSubtitle(m_session ? m_session->displayCwd() : QString(), *m_name);
    return m_session ? ChromeText::titleSubtitle(m_session->displayCwd(), m_session->programName())
                     : ChromeText::titleSubtitle(QString(), SessionContext::defaultProgramName);
}

QString TitleBar::versionText() const
{
    return ChromeText::titleVersion(QCoreApplication::applicationVersion());
}

QSize TitleBar::sizeHint() const
{
    return {QFontMetrics(nameFont()).horizontalAdvance(ChromeText::appName) * 3, barHeight};
}

QFont TitleBar::nameFont() const
{
    QFont font = ChromeStyle::mono(12, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    return font;
}

void TitleBar::toggleMaximized()
{
    QWidget* window = this->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    event->accept();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // The move starts once the pointer has really moved: handing the pointer to the window system at
    // the press would swallow the release, and with it the double click.
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // The distance is the sum of both offsets: with a drag distance of 10, a pointer 6 across and
    // 3 down is still a click, while 6 across and 4 down starts the move.
    if ((event->position() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgotten before the hand-over, since the release may go to the window system and not come
    // here; later move events must not start a second move.
    m_pressAt.reset();
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The second press arrives as this event, not as a press, so with the position cleared, moving
    // on with the button held does not drag the window.
    m_pressAt.reset();
    toggleMaximized();
    event->accept();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), m_theme.panelColor());
    p.fillRect(QRectF(0, height() - 1, width(), 1), CyberTheme::color(m_theme.primary, 0.35));

    const QFont name = nameFont();
    const QFont& chrome = ChromeStyle::chrome();
    const QFontMetricsF nameMetrics(name);
    const QFontMetricsF chromeMetrics(chrome);
    const QString version = versionText();
    const qreal versionWidth = chromeMetrics.horizontalAdvance(version);
    const qreal buttons = buttonsWidth();

    // The subtitle gives way before the name: the row stays centred and clear of the version.
    const qreal nameWidth = nameMetrics.horizontalAdvance(ChromeText::appName);
    // The menu bar at the left end takes its room out of both sides, so the row stays centred.
    const qreal menuEnd = m_menuBar ? m_menuBar->geometry().right() + 1 : 0;
    // Both sides give up the width of the wider one. With a bar 800 wide, version 40, buttons 46
    // and the menu ending at 150, side is max(98, 150) = 150; a name of 100 then leaves the
    // subtitle 800 - 312 - 106 = 382.
    const qreal side = std::max(buttons + versionWidth + kVersionPad, menuEnd);
    const qreal room = std::max(0.0, width() - 2 * (side + kItemGap) - nameWidth - kItemGap);
    // Eliding on the left keeps the end of the subtitle readable.
    const QString sub = chromeMetrics.elidedText(subtitle(), Qt::ElideLeft, room);
    const qreal subWidth = chromeMetrics.horizontalAdvance(sub);
    const qreal rowWidth = nameWidth + (sub.isEmpty() ? 0 : kItemGap + subWidth);
    // In a narrow bar, centring would run the name under the menu, so the start is held at menuEnd
    // + 6: with the same menu and name, a width of 400 and no subtitle, 150 becomes 156.
    qreal x = std::max((width() - rowWidth) / 2, menuEnd + kItemGap);

    const QRectF nameRect(x, 0, nameWidth + 4, height());
    // Shared by the glow and the plain text, so both land in the same place; the glow is painted
    // first and the sharp letters go on top.
    const auto drawName = [&](QPainter& painter) {
        painter.setFont(name);
        painter.setPen(m_theme.primaryColor());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, ChromeText::appName);
    };
    m_nameGlow.paint(p, nameRect.adjusted(-kGlowRadius * 2, 0, kGlowRadius * 2, 0), kGlowRadius,
                     CyberTheme::color(m_theme.primary, std::clamp(m_theme.glow, 0.0, 1.0)), drawName);
    drawName(p);
    x += nameWidth + kItemGap;

    p.setFont(chrome);
    p.setPen(CyberTheme::color(m_theme.fg, 0.55));
    p.drawText(QRectF(x, 0, subWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, sub);

    p.setPen(CyberTheme::color(m_theme.fg, 0.4));
    p.drawText(QRectF(width() - buttons - kVersionPad - versionWidth - 1, 0, versionWidth + 1, height()),
               Qt::AlignRight | Qt::AlignVCenter, version);
}

void TitleBar::setMenuBar(QMenuBar* bar)
{
    m_menuBar = bar;
    if (!bar)
        return;
    // Reparenting makes the title bar the owner and hides the menu bar, hence the show() further
    // down.
    bar->setParent(this);
    bar->setNativeMenuBar(false);
    // A menu bar stretches itself over its parent's width whenever its style changes; it is put back
    // at the left end each time, or it would cover the title.
    bar->installEventFilter(this);
    bar->setFont(ChromeStyle::chrome());
    styleMenuBar();
    placeMenuBar();
    bar->show();
    update();
}

void TitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMenuBar();
    placeButtons();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menuBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                 event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
        const QSize size = m_menuBar->sizeHint();
        // Placing is queued so that the menu bar finishes handling the event first. The
        // setGeometry() in placeMenuBar() comes back here as a resize too, but then the size
        // matches the hint and nothing more is queued, which ends the loop.
        if (m_menuBar->size() != size)
            QMetaObject::invokeMethod(this, &TitleBar::placeMenuBar, Qt::QueuedConnection);
        update();
    }
    return QWidget::eventFilter(watched, event);
}

qreal TitleBar::buttonsWidth() const
{
    return 2 * kButtonSize + kButtonGap;
}

void TitleBar::placeButtons()
{
    const int y = (height() - kButtonSize) / 2;
    // The minimise button is placed from the close button's new position, so the close button
    // moves first.
    m_close->move(width() - kVersionPad / 2 - kButtonSize, y);
    m_minimise->move(m_close->x() - kButtonGap - kButtonSize, y);
}

void TitleBar::placeMenuBar()
{
    if (!m_menuBar)
        return;
    const QSize size = m_menuBar->sizeHint();
    const QRect place(kVersionPad, (height() - size.height()) / 2, size.width(), size.height());
    if (m_menuBar->geometry() != place)
        m_menuBar->setGeometry(place);
    update();
}

void TitleBar::styleMenuBar()
{
    if (!m_menuBar)
        return;
    // The bar, its titles and, passed on, every menu that drops from it.
    const QString muted = CyberTheme::color(m_theme.fg, 0.75).name(QColor::HexArgb);
    // HexArgb writes the alpha into the name; plain name() would drop it and make the hover colour
    // solid.
    const QString hover = CyberTheme::color(m_theme.primary, 0.18).name(QColor::HexArgb);
    const QString text = m_theme.primaryColor().name();
    // The three colours fill %1 to %3 in one arg() call, before the menu sheet is appended, so a %
    // in that sheet is not taken for a place marker.
    m_menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; border: none; }"
                                            "QMenuBar::item { color: %1; background: transparent; padding: 2px 7px;"
                                            " border-radius: 3px; }"
                                            "QMenuBar::item:selected, QMenuBar::item:pressed { color: %2;"
                                            " background: %3; }")
                                 .arg(muted, text, hover) +
                             ChromeStyle::menuSheet(m_theme));
}
