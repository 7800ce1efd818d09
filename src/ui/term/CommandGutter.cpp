/*
 * Draws a column of coloured marks beside the terminal, one per visible command mark of the
 * session. The gutters share one timer, which runs while at least one of them exists. On a tick
 * refresh() polls the session's bridge and asks for a repaint only if the marks differ from the
 * stored ones; paintEvent() draws from that stored copy without asking the bridge.
 */
#include "ui/term/CommandGutter.h"

#include "core/shell/GutterLayout.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TermSession.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

namespace {

int& subscribers()
{
    static int count = 0;
    return count;
}

} // namespace

QTimer& CommandGutter::tick()
{
    static QTimer* const timer = [] {
        auto* t = new QTimer; // lives for the rest of the process, as its gutters may
        t->setInterval(tickMs);
        return t;
    }();
    return *timer;
}

CommandGutter::CommandGutter(const CyberTheme& theme, const std::shared_ptr<TermSession>& session, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_session(session)
{
    setFixedWidth(gutterWidth);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setToolTip(QStringLiteral("Command marks: green = exit 0, red = failed. "
                              "Ctrl+Shift+↑/Ctrl+Shift+↓ jump between prompts."));
    connect(&tick(), &QTimer::timeout, this, &CommandGutter::refresh);
    if (subscribers()++ == 0)
        tick().start();
}

CommandGutter::~CommandGutter()
{
    if (--subscribers() == 0)
        tick().stop();
}

void CommandGutter::setTheme(const CyberTheme& theme)
{
    // Painting uses only these two colours, so a theme that changes others is stored without a
    // repaint.
    if (theme.ok == m_theme.ok && theme.alert == m_theme.alert) {
        m_theme = theme;
        return;
    }
    m_theme = theme;
    update();
}

void CommandGutter::refresh()
{
    ShellBridge* bridge = m_session ? m_session->bridge() : nullptr;
    // Without a bridge the last marks stay on show.
    if (!bridge)
        return;
    const ShellBridge::VisibleMarks visible = bridge->visibleMarks();
    Marks next;
    next.rows = visible.rows;
    next.cell = visible.cell;
    for (const ShellBridgeRules::Mark& mark : visible.marks) {
        next.ys.append(int(mark.row));
        next.ok.append(mark.succeeded);
    }
    if (next == m_marks)
        return; // an idle terminal costs no repaint
    m_marks = std::move(next);
    update();
}

QRectF CommandGutter::markRect(const Marks& marks, qsizetype index, const QSizeF& size)
{
    // Rows and outcomes sit in two parallel lists; an index has to be valid in both, else the
    // rectangle is empty.
    if (marks.rows < 1 || index < 0 || index >= std::min(marks.ys.size(), marks.ok.size()))
        return {};
    const double h = GutterLayout::rowHeight(marks.cell, size.height(), marks.rows);
    // With rows 17 high, a mark in row 3 gets y 52 and height 15; at a row height of 4 the floor
    // of 3 keeps it visible.
    return QRectF(1, h * marks.ys[index] + 1, size.width() - 2, std::max(h - 2, 3.0));
}

void CommandGutter::paintEvent(QPaintEvent*)
{
    if (m_marks.rows < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qsizetype count = std::min(m_marks.ys.size(), m_marks.ok.size());
    for (qsizetype i = 0; i < count; ++i) {
        QPainterPath path;
        path.addRoundedRect(markRect(m_marks, i, size()), 1.5, 1.5);
        painter.fillPath(path, CyberTheme::color(m_marks.ok[i] ? m_theme.ok : m_theme.alert));
    }
}
