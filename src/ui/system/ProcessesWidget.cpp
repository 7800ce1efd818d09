/*
 * Shows the busiest processes as a column of elided lines below a header, or a failure message in
 * their place. Each poll samples on a worker thread and brings the result back to present(), which
 * updates m_rows or m_failure and calls refresh(). refresh() fills the labels and fitRows()
 * decides which of them show, again after each resize. Unless the last read failed, sizeHint()
 * counts the rows read and not the labels on show, so leaving rows out does not shrink what the
 * panel asks for.
 */
#include "ui/system/ProcessesWidget.h"

#include "core/system/ProcessList.h"
#include "core/system/ProcessSampler.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

ProcessesWidget::ProcessesWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(new Poller(this)), m_header(new QLabel(ProcessList::header, this)),
      m_message(new WidgetMessage(theme, QString(), std::nullopt, this)), m_list(new QVBoxLayout),
      m_more(new ElidedLine(Qt::ElideRight, WidgetFonts::mono(), this)),
      m_sampler(std::make_shared<ProcessSampler::Sampler>())
{
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(WidgetFonts::small());
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_header);
    column->addWidget(m_message);
    column->addLayout(m_list);
    m_more->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_more->hide();
    column->addWidget(m_more);
    column->addStretch(1);
    refresh();
    sync();
}

void ProcessesWidget::sync()
{
    m_poller->poll(ProcessList::period, context().widgetsActive, QString(), [this](Poller::Done done) {
        // The worker gets its own hold on the sampler and does not touch the widget, which only
        // the callback with present() uses.
        std::shared_ptr<ProcessSampler::Sampler> sampler = m_sampler;
        Run::offMain<Run::Result>(
            this, [sampler] { return sampler->sample(); },
            [this, done](const Run::Result& r) {
                present(r);
                done();
            });
    });
}

void ProcessesWidget::present(const Run::Result& result)
{
    ProcessList::Outcome outcome = ProcessList::read(result);
    const bool reshaped = outcome.failure.has_value() != m_failure.has_value();
    const qsizetype rowsBefore = m_rows.size();
    const bool readBefore = m_read;
    m_failure = outcome.failure;
    // A failed read leaves m_rows as they were, so rows() still gives the last good ones while
    // refresh() shows none.
    if (!outcome.failure) {
        m_rows = std::move(outcome.rows);
        m_read = true;
    }
    refresh();
    // A new layout pass is asked for only when the size hint may differ, not at every sample. The
    // first good read counts even with no rows, as mostLines() then goes from maxRows to 2.
    if (reshaped || rowsBefore != m_rows.size() || !readBefore)
        updateGeometry();
}

QString ProcessesWidget::headerText() const
{
    return m_header->text();
}

void ProcessesWidget::refresh()
{
    const CyberTheme& t = theme();
    ChromeStyle::setTextColor(m_header, t.secondaryColor());
    m_message->setTheme(t);
    m_message->setMessage(m_failure.value_or(QString()));
    m_message->setVisible(m_failure.has_value());

    const QStringList shown = m_failure ? QStringList() : m_rows;
    // Labels are added on demand and never removed. When the rows go from 8 to 5, the last three
    // labels keep their old text and fitRows() hides them.
    while (m_lines.size() < shown.size()) {
        // A row wider than the panel ends in "…" rather than at the panel's edge.
        auto* label = new ElidedLine(Qt::ElideRight, WidgetFonts::mono(), this);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_list->addWidget(label);
        m_lines << label;
    }
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        ElidedLine* label = m_lines[i];
        if (i < shown.size()) {
            label->setText(shown[i]);
            label->setColor(i == 0 ? t.alertColor() : t.primaryColor());
        }
    }
    fitRows();
}

void ProcessesWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    fitRows();
}

// Rows that do not fit whole are left out from the bottom and counted on the last line there is room
// for; the header and the busiest always stay.
void ProcessesWidget::fitRows()
{
    const qsizetype count = m_failure ? 0 : m_rows.size();
    const int spacing = 2;
    int room = height() - m_header->sizeHint().height() - spacing;
    if (!m_message->isHidden())
        room -= m_message->heightForWidth(width()) + spacing;
    const int line = QFontMetrics(WidgetFonts::mono()).height();
    // A stack of n lines has n - 1 gaps, hence the spacing added to the room. With a room of 84
    // and lines of 16, (84 + 2) / 18 gives 4; the floor of 2 keeps the busiest row and the
    // counting line even where there is no room.
    const qsizetype fits = std::max<qsizetype>(2, (room + spacing) / (line + spacing));
    // The counting line takes the place of one row: of 10 rows where 4 lines fit, 3 show and the
    // last line reads "+7 more".
    const qsizetype shown = count <= fits ? count : fits - 1;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setVisible(i < shown);
    m_more->setText(QStringLiteral("+%1 more").arg(count - shown));
    m_more->setColor(CyberTheme::color(theme().fg, 0.5));
    m_more->setVisible(shown < count);
}

QSize ProcessesWidget::minimumSizeHint() const
{
    // The header, the busiest row and the line counting the others; the rest come and go with the height.
    return QSize(0, heightWithLines(2));
}

QSize ProcessesWidget::sizeHint() const
{
    if (m_failure)
        return CyberWidget::sizeHint();
    return QSize(CyberWidget::sizeHint().width(), heightWithLines(mostLines()));
}

int ProcessesWidget::mostLines() const
{
    // Before the first read, as many as a read may give; then the rows the last read gave: where the
    // machine runs fewer processes, the height they would leave blank goes to other panels.
    if (!m_read)
        return ProcessList::maxRows;
    return int(std::clamp<qsizetype>(m_rows.size(), 2, ProcessList::maxRows));
}

int ProcessesWidget::heightWithLines(int lines) const
{
    // Each line brings the gap above it, so this 2 must match the spacing in the constructor and
    // in fitRows(). A header of 14 and two lines of 16 make 50, and fitRows() finds room for
    // exactly 2 lines in that height.
    return m_header->sizeHint().height() + lines * (2 + QFontMetrics(WidgetFonts::mono()).height());
}

QList<int> ProcessesWidget::rowSteps() const
{
    // With a header of 14, lines of 16 and four rows the steps are 50, 68 and 86; after a failure
    // there are none.
    QList<int> out;
    for (int lines = 2; !m_failure && lines <= mostLines(); ++lines)
        out << heightWithLines(lines);
    return out;
}

QStringList ProcessesWidget::shownLines() const
{
    QStringList lines;
    for (const ElidedLine* label : m_lines)
        if (!label->isHidden())
            lines << label->text();
    return lines;
}

QList<QColor> ProcessesWidget::shownColors() const
{
    QList<QColor> colors;
    // Walks the labels as shownLines() does, so a colour and a text at the same index belong
    // together.
    for (const ElidedLine* label : m_lines)
        if (!label->isHidden())
            colors << label->color();
    return colors;
}

WidgetKindRow ProcessesWidget::kindRow()
{
    return widgetKindRow<ProcessesWidget>({.id = "procs",
                                           .title = "PROCESSES",
                                           .category = WidgetCategory::useful,
                                           .symbol = "list.number",
                                           .blurb = "Top CPU processes"});
}
