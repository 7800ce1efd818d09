#include "ui/term/CloseConfirmation.h"

#include "ui/kit/ThemedPopup.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QMessageBox>
#include <QPushButton>

namespace CloseConfirmation {

QStringList runningPrograms(const QList<std::shared_ptr<TermSession>>& sessions)
{
    QStringList names;
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (session)
            if (const std::optional<QString> name = session->foregroundProgram(); name && !names.contains(*name))
                names << *name;
    return names;
}

QString question(int count, Noun noun)
{
    const QString what = noun == Noun::Tab ? QStringLiteral("tab") : QStringLiteral("window");
    return QStringLiteral("Close %1 %2%3?").arg(count).arg(what, count == 1 ? QString() : QStringLiteral("s"));
}

QString detail(int count, const QStringList& programs)
{
    QString list = programs.value(0);
    for (qsizetype i = 1; i < programs.size(); ++i)
        list += (i + 1 == programs.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + programs[i];
    return list + (programs.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
           (count == 1 ? QStringLiteral(" still running in it.") : QStringLiteral(" still running in them."));
}

std::unique_ptr<QMessageBox> dialog(QWidget* parent, int count, Noun noun, const QStringList& programs,
                                    const CyberTheme* theme)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("QuorTerm"), question(count, noun),
                                             QMessageBox::NoButton, parent);
    box->setObjectName(QString::fromLatin1(dialogName));
    box->setInformativeText(detail(count, programs));
    box->addButton(QStringLiteral("Close"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    if (theme)
        ThemedPopup::style(box.get(), *theme);
    return box;
}

bool confirm(QWidget* parent, int count, Noun noun, const QStringList& programs, const CyberTheme* theme)
{
    if (programs.isEmpty())
        return true;
    const std::unique_ptr<QMessageBox> box = dialog(parent, count, noun, programs, theme);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    return clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole;
}

} // namespace CloseConfirmation
