/*
 * Shows a single message built from the kind's title at construction; afterwards the text is only
 * read back and the theme passed on.
 */
#include "ui/drawer/UnavailableWidget.h"

#include "ui/widgetkit/WidgetMessage.h"

#include <QVBoxLayout>

UnavailablePanel::UnavailablePanel(WidgetKind kind, const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_kind(kind),
      m_message(new WidgetMessage(theme, kind.title() + QStringLiteral(" — not available in this build yet."),
                                  std::nullopt, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_message);
    setMinimumHeight(40);
}

QString UnavailablePanel::message() const
{
    return m_message->text();
}

void UnavailablePanel::themeChanged()
{
    // The message got its theme at construction, so a later one has to be handed on here.
    m_message->setTheme(theme());
}
