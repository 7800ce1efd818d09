/*
 * Lists listening TCP ports as one line per row under three heading labels. Each poll asks the
 * finder for a command, runs it and has PortWatch::parse() turn its output into m_list; render()
 * then rebuilds the message and the lines from that list. The poll's done callback travels with
 * the result and is called once the new state is on show. m_loaded keeps the time before the first
 * result apart from a result with no rows.
 */
#include "ui/system/PortWatchWidget.h"

#include "core/base/Run.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/LineList.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* head(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(WidgetFonts::small());
    return label;
}

} // namespace

// The default finder is called at each refresh, not once here, so the choice of tool is asked for
// anew every time.
PortWatchWidget::PortWatchWidget(const CyberTheme& theme, QWidget* parent)
    : PortWatchWidget(
          theme, [] { return PortWatch::command(); }, parent)
{
}

PortWatchWidget::PortWatchWidget(const CyberTheme& theme, Finder finder, QWidget* parent)
    : CyberWidget(theme, parent), m_finder(std::move(finder)), m_poller(this),
      m_portHead(head(QStringLiteral("PORT"), this)), m_procHead(head(QStringLiteral("PROCESS"), this)),
      m_pidHead(head(QStringLiteral("PID"), this)), m_message(new WidgetMessage(theme, {}, std::nullopt, this)),
      m_lines(new LineList(14, this))
{
    m_portHead->setFixedWidth(120);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(m_portHead);
    header->addWidget(m_procHead);
    header->addStretch(1);
    header->addWidget(m_pidHead);

    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(header);
    column->addWidget(m_message);
    column->addWidget(m_lines, 1);

    // m_loaded is still false here, so this sets the colours without claiming anything about ports
    // before the first result.
    render();
    schedule();
}

QStringList PortWatchWidget::lineTexts() const
{
    return m_lines->lines();
}

QStringList PortWatchWidget::shownLines() const
{
    return m_lines->isHidden() ? QStringList() : m_lines->shownLines();
}

QString PortWatchWidget::moreText() const
{
    return m_lines->isHidden() ? QString() : m_lines->moreText();
}

QList<QRectF> PortWatchWidget::paintedRows() const
{
    QList<QRectF> out;
    // The list gives its rows in its own coordinates; moving them by its position makes them the
    // panel's, so a row at y 0 in a list at y 40 comes out at y 40.
    for (const QRectF& row : m_lines->paintedRows())
        out << row.translated(m_lines->pos());
    return out;
}

QList<int> PortWatchWidget::rowSteps() const
{
    return partSteps(*m_lines, m_lines->rowSteps());
}

QString PortWatchWidget::messageText() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void PortWatchWidget::themeChanged()
{
    m_message->setTheme(theme());
    render();
}

void PortWatchWidget::schedule()
{
    m_poller.poll(5.0, context().widgetsActive, QString(), [this](Poller::Done done) { refresh(done); });
}

void PortWatchWidget::refresh(Poller::Done done)
{
    auto finish = [this, done](PortList list) {
        m_list = std::move(list);
        m_loaded = true;
        ++m_refreshes;
        render();
        done();
        emit refreshed();
    };
    // An empty finder counts as finding no tool, since calling an empty std::function throws.
    const std::optional<PortWatch::Command> command = m_finder ? m_finder() : std::nullopt;
    if (!command) {
        // No problem text goes with this list, and that is how render() picks noToolText over
        // unavailableText.
        finish(PortList{false, {}, {}});
        return;
    }
    // Started before the command to cover its whole run. A failure counts as a timeout only from
    // the limit on: with a timeout of 2 seconds, one after 300 ms is an ordinary failure and one
    // after 2000 ms a timeout.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    Run::capture(command->path, command->args, command->timeout, this,
                 [tool = command->tool, timeout = command->timeout, clock, finish](const Run::Result& r) {
                     const PortWatch::Output out{r.out, r.ok, !r.ok && clock->elapsed() >= qint64(timeout * 1000)};
                     finish(PortWatch::parse(tool, out));
                 });
}

void PortWatchWidget::render()
{
    const CyberTheme& t = theme();
    for (QLabel* label : {m_portHead, m_procHead, m_pidHead})
        ChromeStyle::setTextColor(label, t.secondaryColor());
    QString message;
    std::optional<QColor> color;
    // Until a result is in, both tests fail and no message shows, because an empty list says
    // nothing yet.
    if (m_loaded && !m_list.available) {
        message = m_list.problem.isEmpty() ? noToolText : unavailableText + m_list.problem;
        color = t.alertColor();
    } else if (m_loaded && m_list.rows.isEmpty()) {
        message = emptyText;
        color = CyberTheme::color(t.fg, 0.6);
    }
    m_message->setMessage(message, color);
    m_message->setVisible(!message.isEmpty());
    QStringList lines;
    for (const PortRow& row : m_list.rows)
        lines << PortWatch::rowText(row);
    const QColor primary = t.primaryColor();
    m_lines->setColor([primary](int, int) { return primary; });
    m_lines->setMoreColor(CyberTheme::color(t.fg, 0.5));
    m_lines->setLines(lines);
}

WidgetKindRow PortWatchWidget::kindRow()
{
    return widgetKindRow<PortWatchWidget>({.id = "ports",
                                           .title = "PORT WATCH",
                                           .category = WidgetCategory::useful,
                                           .symbol = "network",
                                           .blurb = "Local listening TCP ports (lsof)"});
}
