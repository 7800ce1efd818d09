/*
 * Lists the current tab's latest commands with their exit status and time, under optional lines
 * for the slowest command and the failure streaks. refresh() does all the drawing: it makes a
 * fresh summary from the session's command tracker and rebuilds the rows from it. The tracker's
 * recordsChanged signal, a change of session and the Clear button lead there. watchSession() has
 * to follow each change of session, or the widget would go on listening to the old tab's tracker.
 */
#include "ui/shell/CommandLedgerWidget.h"

#include "core/shell/SessionContext.h"
#include "core/shell/ShellWidgetRules.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/RowList.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A borderless text button in one colour.
class PlainButton : public Keyless<QAbstractButton> {
public:
    PlainButton(const QString& text, const QFont& font, QWidget* parent) : Keyless(parent)
    {
        setText(text);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up with two spare pixels, so that fractional text widths are not cut off at the
        // edge.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
};

// A command typed over several lines shows its first one and a mark that more follows: one row each.
QString firstLine(const QString& command)
{
    // The cut is at the first line break of either kind: "make\ntest" becomes "make …", while a
    // one-line command comes back unchanged.
    const qsizetype end = command.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? command : command.left(end) + QStringLiteral(" …");
}

// One command: status, time and text in `mono`.
class LedgerRowButton : public Keyless<QAbstractButton> {
public:
    static constexpr int statusWidth = 40;
    static constexpr int timeWidth = 56;
    static constexpr int gap = 6;

    LedgerRowButton(const LedgerSummary::Row& row, bool hideText, const CyberTheme& theme, QWidget* parent)
        : Keyless(parent), m_row(row), m_theme(theme)
    {
        setFont(WidgetFonts::mono());
        setText(hideText ? QStringLiteral("•••") : firstLine(row.text));
        const QString jump = QStringLiteral("Jump to this command's output");
        // The full command goes into the tooltip only where the row shows less than it, as with a
        // command of several lines. With hidden text it must stay out, or hovering would reveal
        // what the row conceals.
        setToolTip(plainToolTip(!hideText && text() != row.text ? row.text + QStringLiteral("\n\n") + jump : jump));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString status() const
    {
        // A failure carries its code, so exit 2 reads "✖ 2"; success needs only the mark.
        return m_row.exit == 0 ? QStringLiteral("✔") : QStringLiteral("✖ ") + QString::number(m_row.exit);
    }
    QSize sizeHint() const override
    {
        return QSize(statusWidth + timeWidth + 2 * gap + 40, int(std::ceil(QFontMetricsF(font()).height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        const int h = height();
        p.setPen(m_row.exit == 0 ? m_theme.okColor() : m_theme.alertColor());
        p.drawText(QRect(0, 0, statusWidth, h), Qt::AlignVCenter | Qt::AlignLeft, status());
        p.setPen(m_theme.warningColor());
        p.drawText(QRect(statusWidth + gap, 0, timeWidth, h), Qt::AlignVCenter | Qt::AlignRight,
                   LedgerSummary::duration(m_row.duration));
        // The command starts after both fixed columns and their gaps, at 40 + 56 + 2 × 6 = 108
        // pixels; the fixed widths keep the columns aligned from row to row.
        const int x = statusWidth + timeWidth + 2 * gap;
        p.setPen(m_theme.primaryColor());
        // A row narrower than 108 pixels would give a negative width, hence the floor of zero.
        const QString line = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(0, width() - x));
        p.drawText(QRect(x, 0, width() - x, h), Qt::AlignVCenter | Qt::AlignLeft, line);
    }

private:
    LedgerSummary::Row m_row;
    CyberTheme m_theme;
};

// A summary line: a long command ends in "…" at the panel's edge.
ElidedLine* oneLine(QWidget* parent)
{
    auto* label = new ElidedLine(Qt::ElideRight, WidgetFonts::small(), parent);
    // The ignored width hint lets the panel become narrower than the text; otherwise a long
    // command would push the layout wider instead of being elided.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

} // namespace

CommandLedgerWidget::CommandLedgerWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_caption(new QLabel(QStringLiteral("memory only · secrets redacted"), this)),
      m_hideButton(new PlainButton({}, WidgetFonts::small(), this)),
      m_clearButton(new PlainButton(QStringLiteral("Clear"), WidgetFonts::small(), this)), m_slowest(oneLine(this)),
      m_streak(oneLine(this)), m_empty(new WidgetMessage(theme, emptyText, std::nullopt, this)),
      m_list(new RowList(2, this))
{
    m_caption->setFont(WidgetFonts::small());
    m_caption->setTextFormat(Qt::PlainText);
    m_hideButton->setToolTip(QStringLiteral("Show only exit status and time"));
    m_clearButton->setToolTip(QStringLiteral("Forget the command text of this tab's history"));
    // The click only writes the opposite value to the widget's config; hideText() reads it from
    // there, so the choice has no second copy in the widget.
    connect(m_hideButton, &QAbstractButton::clicked, this,
            [this] { context().widgetSetConfig(hideKey, hideText() ? QStringLiteral("off") : QStringLiteral("on")); });
    connect(m_clearButton, &QAbstractButton::clicked, this, &CommandLedgerWidget::clear);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_caption);
    header->addStretch(1);
    header->addWidget(m_hideButton);
    header->addWidget(m_clearButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addLayout(header);
    column->addWidget(m_slowest);
    column->addWidget(m_streak);
    column->addWidget(m_empty);
    column->addWidget(m_list, 1);
    setMinimumHeight(90);

    // Listening starts before the first drawing, and both come after all child widgets exist,
    // since refresh() touches every one of them.
    watchSession();
    refresh();
}

CommandLedgerWidget::~CommandLedgerWidget()
{
    // Ends the tracker's calls at the start of destruction, so that none can reach refresh() while
    // the widget is being taken apart.
    disconnect(m_recordsWatch);
}

bool CommandLedgerWidget::hideText() const
{
    // Only the exact value "on" hides the text; a missing entry counts as "off".
    return value(context().widgetConfig, hideKey, QStringLiteral("off")) == u"on";
}

QString CommandLedgerWidget::slowestLine() const
{
    // isHidden() tells whether refresh() hid this line itself, so the answer also holds while the
    // whole panel is not on screen. The label keeps its old text when hidden, which is why the
    // text alone won't do.
    return m_slowest->isHidden() ? QString() : m_slowest->text();
}

QString CommandLedgerWidget::streakLine() const
{
    return m_streak->isHidden() ? QString() : m_streak->text();
}

bool CommandLedgerWidget::showsEmptyMessage() const
{
    return !m_empty->isHidden();
}

void CommandLedgerWidget::clear()
{
    CommandTracker& tracker = session().tracker();
    // The mark must be set before the text is forgotten, because the tracker's signal may run
    // refresh() at once and that reads the mark. With no records there is nothing to mark and the
    // old value stays.
    if (const auto newest = tracker.last())
        m_clearedThrough = newest->id;
    tracker.forgetCommandText(); // redraws through recordsChanged when anything changed
    // Needed for the case in which the tracker had no text to forget and sent no signal, though
    // the mark has moved.
    refresh();
}

void CommandLedgerWidget::sessionChanged()
{
    // What was cleared belongs to the other tab.
    m_clearedThrough = -1;
    watchSession();
    refresh();
}

void CommandLedgerWidget::watchSession()
{
    // Drops the previous tracker first, so that there is one connection at a time and a record
    // causes one redraw.
    disconnect(m_recordsWatch);
    m_recordsWatch =
        connect(&session().tracker(), &CommandTracker::recordsChanged, this, &CommandLedgerWidget::refresh);
}

void CommandLedgerWidget::refresh()
{
    const CyberTheme& t = theme();
    const bool hide = hideText();
    m_summary =
        LedgerSummary::make(session().tracker().records(), m_clearedThrough, limit, QDateTime::currentDateTime());

    ChromeStyle::setTextColor(m_caption, CyberTheme::color(t.fg, 0.5));
    m_hideButton->setText(hide ? QStringLiteral("Show text") : QStringLiteral("Hide text"));
    // The casts hold because the constructor makes both buttons as PlainButton; a different class
    // there would break them.
    static_cast<PlainButton*>(m_hideButton)->setColor(t.secondaryColor());
    static_cast<PlainButton*>(m_clearButton)->setColor(t.alertColor());
    // The two captions differ in width, so the layout has to ask for the size hint again.
    m_hideButton->updateGeometry();

    if (const auto& slowest = m_summary.slowestToday) {
        QString line = QStringLiteral("SLOWEST TODAY ") + LedgerSummary::duration(slowest->duration);
        if (!hide)
            line += QStringLiteral(" · ") + firstLine(slowest->text);
        m_slowest->setText(line);
        m_slowest->setColor(t.warningColor());
    }
    // Hidden when today has no slowest command; the text set earlier then stays in the label,
    // unseen.
    m_slowest->setVisible(m_summary.slowestToday.has_value());

    // A single failure is no streak. With a current streak of 1 and a longest of 3 the line still
    // shows, in the dim colour; from a current streak of 2 it turns to the alert colour.
    const bool streaks = m_summary.failStreak > 1 || m_summary.longestStreakToday > 1;
    if (streaks) {
        m_streak->setText(QStringLiteral("FAIL STREAK %1 · LONGEST TODAY %2")
                              .arg(m_summary.failStreak)
                              .arg(m_summary.longestStreakToday));
        m_streak->setColor(m_summary.failStreak >= 2 ? t.alertColor() : CyberTheme::color(t.fg, 0.6));
    }
    m_streak->setVisible(streaks);

    m_empty->setTheme(t);
    m_empty->setVisible(m_summary.rows.isEmpty());

    // The list and the button pointers are emptied together, so m_rowButtons matches the rows on
    // display.
    m_list->clear();
    m_rowButtons.clear();
    for (const LedgerSummary::Row& row : m_summary.rows) {
        auto* button = new LedgerRowButton(row, hide, t, m_list->content());
        // The row is captured by value: the loop variable refers into m_summary, which the next
        // refresh() replaces.
        connect(button, &QAbstractButton::clicked, this, [this, row] { jump(row); });
        m_list->append(button);
        m_rowButtons << button;
    }
}

void CommandLedgerWidget::jump(const LedgerSummary::Row& row)
{
    // The widget does not scroll anything itself; it sends the row's position out through the
    // session's signal.
    emit session().quorLedgerJump(QVariant(row.row));
}

WidgetKindRow CommandLedgerWidget::kindRow()
{
    return widgetKindRow<CommandLedgerWidget>({.id = "ledger",
                                               .title = "COMMAND LEDGER",
                                               .category = WidgetCategory::useful,
                                               .symbol = "list.bullet.rectangle",
                                               .blurb = "Last 20 commands: exit, time, slowest (secrets redacted)"},
                                              ShellWidgetRules::ledger());
}
