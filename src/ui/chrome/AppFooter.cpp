/*
 * Builds and paints the footer's single row from the session's state, the shell's liveness and the
 * theme. pieces() lays the row out afresh for the current width at each call, and painting and the
 * tooltip's hit test both go through it, so they agree on where the directory lies. The setters
 * and the session's change signal only ask for a repaint. The session is held weakly, and its
 * readers fall back to defaults once it is gone.
 */
#include "ui/chrome/AppFooter.h"

#include "core/app/ChromeText.h"
#include "core/base/OutsideText.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeStore.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/kit/ChromeStyle.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr qreal kPad = 10;
constexpr qreal kGap = 6;
constexpr qreal kMinSpace = 8;

} // namespace

AppFooter::AppFooter(ThemeStore& themes, SessionContext& session, const QFont& foot, QWidget* parent)
    : QWidget(parent), m_session(&session), m_foot(foot), m_theme(themes.theme())
{
    setFixedHeight(footerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ChromeTheme::keep(themes, this, m_theme);
    // update has several overloads; qOverload<> picks the one without arguments.
    connect(&session, &SessionContext::changed, this, qOverload<>(&QWidget::update));
}

void AppFooter::setShellAlive(bool alive)
{
    if (alive == m_alive)
        return;
    m_alive = alive;
    update();
}

void AppFooter::setToastFloats(bool floats)
{
    m_toastFloats = floats;
    update();
}

QString AppFooter::directoryToolTip() const
{
    return m_session ? OutsideText::clean(m_session->cwd()) : QString();
}

QList<ChromeSegment> AppFooter::pieces() const
{
    const std::optional<QString> host = m_session ? m_session->sshHost() : std::nullopt;
    const QString displayCwd = m_session ? m_session->displayCwd() : QString();
    const std::optional<QString> toast =
        ChromeText::footerToast(m_session && !m_toastFloats ? m_session->toast() : std::nullopt);
    const ChromeText::Connection connection = ChromeText::footerConnection(
        m_alive, host, m_session ? m_session->programName() : SessionContext::defaultProgramName);
    const QColor muted = CyberTheme::color(m_theme.muted);
    const QFont strong = ChromeStyle::mono(11, QFont::DemiBold);
    const QFont motto = ChromeStyle::system(11, QFont::Medium);

    // The order counts: index 4 is the directory, both for the shortening below and for the hit
    // test in event(), and a toast can only follow it.
    QList<ChromeSegment> row{
        {ChromeText::footerVersion(QCoreApplication::applicationVersion()), m_foot, muted, {}},
        {ChromeText::separator, m_foot, muted, {}},
        {connection.text, strong, connection.alive ? m_theme.okColor() : m_theme.alertColor(), {}},
        {ChromeText::separator, m_foot, muted, {}},
        {ChromeText::footerDirectory(host, displayCwd), m_foot, muted, {}},
    };
    if (toast)
        row.append({*toast, m_foot, CyberTheme::color(m_theme.primary, 0.85), {}});

    const qreal mottoWidth = QFontMetricsF(motto).horizontalAdvance(ChromeText::footerMotto) + 1;
    qreal x = kPad;
    // The x at which directory and toast must end. At width 400 with a mottoWidth of 100 it is 400
    // - 10 - 100 - 8 = 282. In a narrow window x may already be past it, so the width asked for
    // below is held at 0 or more.
    qreal room = width() - kPad - mottoWidth - kMinSpace;
    for (qsizetype i = 0; i < row.size(); ++i) {
        ChromeSegment& piece = row[i];
        const QFontMetricsF metrics(piece.font);
        if (i > 0)
            x += kGap;
        // Directory and toast give way; the rest keep their size.
        if (i >= 4)
            piece.text =
                metrics.elidedText(piece.text, i == 4 ? Qt::ElideMiddle : Qt::ElideRight, std::max(0.0, room - x));
        // Measured after the shortening, so the next piece starts right behind the text as shown.
        const qreal w = metrics.horizontalAdvance(piece.text) + 1;
        piece.rect = QRectF(x, 0, w, height());
        x += w;
    }
    // Added after the loop because it is placed from the right edge, not from x.
    row.append({ChromeText::footerMotto, motto, m_theme.primaryColor(),
                QRectF(width() - kPad - mottoWidth, 0, mottoWidth, height())});
    return row;
}

QSize AppFooter::sizeHint() const
{
    return {400, footerHeight};
}

bool AppFooter::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QList<ChromeSegment> row = pieces();
        // Over the other pieces, or with no directory to tell, a tooltip still on screen is taken
        // down.
        if (row.size() > 4 && row[4].rect.contains(help->pos()) && !directoryToolTip().isEmpty())
            QToolTip::showText(help->globalPos(), directoryToolTip(), this, row[4].rect.toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void AppFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), m_theme.panelColor());
    // A line one unit high along the top edge; it has to follow the panel fill, which would cover
    // it.
    p.fillRect(QRectF(0, 0, width(), 1), CyberTheme::color(m_theme.primary, 0.18));
    ChromeSegment::paint(p, pieces());
}
