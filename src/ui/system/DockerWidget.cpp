#include "ui/system/DockerWidget.h"

#include "ui/drawer/WidgetFonts.h"
#include "ui/drawer/WidgetMessage.h"
#include "ui/shell/Poller.h"
#include "ui/theme/ChromeStyle.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

DockerWidget::DockerWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(new Poller(this)),
      m_note(new WidgetMessage(theme, QString(), std::nullopt, this)), m_list(new QVBoxLayout)
{
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_note);
    column->addLayout(m_list);
    column->addStretch(1);
    setMinimumHeight(40);
    refresh();
    sync();
}

const DockerList::Path& DockerWidget::path()
{
    static const DockerList::Path docker(DockerList::candidates(QDir::homePath()));
    return docker;
}

void DockerWidget::sync()
{
    m_poller->poll(DockerList::period, context().widgetsActive, QString(), [this](Poller::Done done) {
        const std::optional<QString> docker = path().get();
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
    if (state.rows)
        m_rows = *state.rows;
    refresh();
}

QStringList DockerWidget::shownLines() const
{
    QStringList lines;
    for (const QLabel* label : m_lines)
        if (!label->isHidden())
            lines << label->text();
    return lines;
}

void DockerWidget::refresh()
{
    const CyberTheme& t = theme();
    m_note->setTheme(t);
    m_note->setMessage(m_message.value_or(QString()));
    m_note->setVisible(m_message.has_value());

    const QStringList shown = m_message ? QStringList() : m_rows;
    while (m_lines.size() < shown.size()) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(WidgetFonts::mono());
        label->setFixedHeight(lineHeight);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_list->addWidget(label);
        m_lines << label;
    }
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QLabel* label = m_lines[i];
        if (i < shown.size()) {
            label->setText(shown[i]);
            ChromeStyle::setTextColor(label, t.primaryColor());
        }
        label->setVisible(i < shown.size());
    }
}
