/*
 * Builds a column of three word-wrapped labels that explain how to choose an SSH host. The
 * constructors differ only in where the hosts come from; the text is set once there, and lines()
 * reads it back from the labels.
 */
#include "ui/widgetkit/NeedsHost.h"

#include "core/network/SSHConfig.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"

#include <QLabel>
#include <QVBoxLayout>

NeedsHost::NeedsHost(const CyberTheme& theme, QWidget* parent) : NeedsHost(theme, SSH::hosts(), parent) {}

NeedsHost::NeedsHost(const CyberTheme& theme, const QStringList& hosts, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto add = [&](const QString& text, const QFont& font, const QColor& color) {
        auto* label = new QLabel(text, this);
        // Host names become part of the text, and QLabel would otherwise guess whether it is rich
        // text and could read markup in it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(font);
        ChromeStyle::setTextColor(label, color);
        column->addWidget(label);
        // Kept in display order for lines(); the labels themselves belong to this widget as their
        // parent.
        m_lines << label;
    };
    add(QStringLiteral("No SSH host chosen — or ssh somewhere in the main pane."), WidgetFonts::mono(),
        theme.secondaryColor());
    add(hint(hosts), WidgetFonts::mono(), CyberTheme::color(theme.fg, 0.7));
    add(QStringLiteral("Uses your ~/.ssh/config + keys/agent; nothing is stored."), WidgetFonts::small(),
        CyberTheme::color(theme.fg, 0.5));
    // Takes up the spare height, so the labels stay together at the top.
    column->addStretch(1);
}

QString NeedsHost::hint(const QStringList& hosts)
{
    QString text = QStringLiteral("Click the ⚙ gear to pick one");
    if (!hosts.isEmpty())
        text += QStringLiteral(" (") + hosts.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(")");
    return text + QStringLiteral(".");
}

QStringList NeedsHost::lines() const
{
    QStringList out;
    for (const QLabel* label : m_lines)
        out << label->text();
    return out;
}
