/*
 * Finds what still runs in a set of sessions, words the warning about it and asks the user.
 * running() collects the programs; confirm() takes such a list, returns at once if it is empty and
 * otherwise shows the box made by dialog(), whose texts come from question() and detail(). Nothing
 * is closed here: the caller acts on the returned bool.
 */
#include "ui/term/CloseConfirmation.h"

#include "ui/kit/ThemedPopup.h"
#include "ui/term/TermSession.h"

#include <QMessageBox>
#include <QPushButton>

namespace CloseConfirmation {

namespace {

// "a", "a and b", "a, b and c"; `lastJoint` before the last item.
QString listed(const QStringList& items, const QString& lastJoint = QStringLiteral(" and "))
{
    // value(0) gives an empty string for an empty list, where items[0] would be out of range.
    QString list = items.value(0);
    for (qsizetype i = 1; i < items.size(); ++i)
        list += (i + 1 == items.size() ? lastJoint : QStringLiteral(", ")) + items[i];
    return list;
}

} // namespace

QList<Running> running(const QList<std::shared_ptr<TermSession>>& sessions,
                       const std::function<QString(const TermSession&)>& placeOf)
{
    QList<Running> out;
    // Null sessions and those without a foreground program are left out, so the result can be
    // shorter than `sessions`; without `placeOf` the place stays empty.
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (session)
            if (const std::optional<QString> name = session->foregroundProgram())
                out << Running{*name, placeOf ? placeOf(*session) : QString()};
    return out;
}

QString question(int count, Noun noun)
{
    const QString what = noun == Noun::Tab ? QStringLiteral("tab") : QStringLiteral("window");
    return QStringLiteral("Close %1 %2%3?").arg(count).arg(what, count == 1 ? QString() : QStringLiteral("s"));
}

QString detail(int count, const QList<Running>& running)
{
    QStringList programs;
    for (const Running& r : running)
        if (!programs.contains(r.program))
            programs << r.program;
    // `count` is the number of tabs or windows being closed, not of programs: a single one may
    // still name several, as in "vim and less are still running in it."
    if (count == 1)
        return listed(programs) + (programs.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
               QStringLiteral(" still running in it.");
    // One clause per program, with every place it runs in: "vim is still running in A and B, and less in C."
    QStringList clauses;
    for (const QString& program : std::as_const(programs)) {
        QStringList places;
        for (const Running& r : running)
            if (r.program == program && !places.contains(r.place))
                places << r.place;
        // Only the first clause carries the verb: vim in A, less in B and top in C read "vim is
        // still running in A, less in B, and top in C."
        clauses << program + (clauses.isEmpty() ? QStringLiteral(" is still running in ") : QStringLiteral(" in ")) +
                       listed(places);
    }
    return listed(clauses, QStringLiteral(", and ")) + QLatin1Char('.');
}

std::unique_ptr<QMessageBox> dialog(QWidget* parent, int count, Noun noun, const QList<Running>& running,
                                    const CyberTheme* theme)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("QuorTerm"), question(count, noun),
                                             QMessageBox::NoButton, parent);
    box->setObjectName(QString::fromLatin1(dialogName));
    box->setInformativeText(detail(count, running));
    box->addButton(QStringLiteral("Close"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    if (theme)
        ThemedPopup::style(box.get(), *theme);
    return box;
}

bool confirm(QWidget* parent, int count, Noun noun, const QList<Running>& running, const CyberTheme* theme)
{
    if (running.isEmpty())
        return true;
    const std::unique_ptr<QMessageBox> box = dialog(parent, count, noun, running, theme);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // The button's role decides, not its text, and no clicked button counts as a refusal.
    return clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole;
}

} // namespace CloseConfirmation
