#include "ui/term/CloseConfirmation.h"

#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QMessageBox>
#include <QPushButton>

namespace CloseConfirmation {

QStringList runningPrograms(const QList<std::shared_ptr<TermSession>>& sessions)
{
    QStringList names;
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (const TerminalView* view = session ? session->view() : nullptr)
            if (const std::optional<QString> name = view->foregroundProgram(); name && !names.contains(*name))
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

bool confirm(QWidget* parent, int count, Noun noun, const QStringList& programs)
{
    if (programs.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QuorTerm"), question(count, noun), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QString::fromLatin1(dialogName));
    box.setInformativeText(detail(count, programs));
    QPushButton* close = box.addButton(QStringLiteral("Close"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == close;
}

} // namespace CloseConfirmation
