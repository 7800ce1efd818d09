/*
 * Shows the running containers as lines, or a message in their place. sync() gives the poller a
 * job that finds the docker tool, runs it and turns the result into a DockerList::State. present()
 * stores that state and refresh() puts it on show, so the note and the list are never visible
 * together.
 */
#include "ui/system/DockerWidget.h"

#include "ui/widgetkit/LineList.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QDir>
#include <QVBoxLayout>

DockerWidget::DockerWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(new Poller(this)),
      m_note(new WidgetMessage(theme, QString(), std::nullopt, this)), m_lines(new LineList(lineHeight, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_note);
    column->addWidget(m_lines, 1);
    setMinimumHeight(40);
    refresh();
    sync();
}

const DockerList::Path& DockerWidget::path()
{
    // A function-local static: the candidates are searched from the home folder once, and all
    // docker widgets share the result.
    static const DockerList::Path docker(DockerList::candidates(QDir::homePath()));
    return docker;
}

void DockerWidget::sync()
{
    m_poller->poll(DockerList::period, context().widgetsActive, QString(), [this](Poller::Done done) {
        const std::optional<QString> docker = path().get();
        // With no tool to run, read() still supplies the state to present. Both routes call done()
        // last, so a refresh counts as finished only once its outcome is on show.
        if (!docker) {
            present(DockerList::read(docker, {}));
            done();
            return;
        }
        Run::capture(*docker, DockerList::arguments(), DockerList::timeout, this,
                     [this, docker, done](const Run::Result& result) {
                         present(DockerList::read(docker, result));
                         done();
                     });
    });
}

void DockerWidget::present(const DockerList::State& state)
{
    m_message = state.message;
    // An outcome without rows keeps the earlier ones in m_rows, so rows() can still return them
    // while refresh() shows only the message.
    if (state.rows)
        m_rows = *state.rows;
    refresh();
}

QStringList DockerWidget::shownLines() const
{
    if (m_lines->isHidden())
        return {};
    return m_lines->shownLines();
}

QString DockerWidget::moreText() const
{
    return m_lines->isHidden() ? QString() : m_lines->moreText();
}

QList<QRectF> DockerWidget::paintedRows() const
{
    // The list reports rows in its own coordinates. With the list at y = 20, a row at y = 14
    // becomes 34 in this widget.
    QList<QRectF> out;
    if (!m_lines->isHidden())
        for (const QRectF& row : m_lines->paintedRows())
            out << row.translated(m_lines->pos());
    return out;
}

QList<int> DockerWidget::rowSteps() const
{
    return m_lines->isHidden() ? QList<int>() : partSteps(*m_lines, m_lines->rowSteps());
}

void DockerWidget::refresh()
{
    const CyberTheme& t = theme();
    m_note->setTheme(t);
    m_note->setMessage(m_message.value_or(QString()));
    m_note->setVisible(m_message.has_value());
    const QColor primary = t.primaryColor();
    // The colour is captured by value because the list keeps the function after refresh() has
    // returned.
    m_lines->setColor([primary](int, int) { return primary; });
    m_lines->setMoreColor(CyberTheme::color(t.fg, 0.5));
    m_lines->setLines(m_message ? QStringList() : m_rows);
    m_lines->setVisible(!m_message.has_value());
}

WidgetKindRow DockerWidget::kindRow()
{
    return widgetKindRow<DockerWidget>({.id = "docker",
                                        .title = "DOCKER",
                                        .category = WidgetCategory::useful,
                                        .symbol = "shippingbox",
                                        .blurb = "Running containers (if Docker present)"});
}
