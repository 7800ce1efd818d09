/*
 * Puts file, alert and text questions to the user in application-modal Qt dialogs. Each dialog
 * lives on the stack for one call; exec() holds the caller until the answer but keeps handling
 * events meanwhile. A cancelled file or text dialog gives no value, while an alert always gives a
 * button index. Alerts and text prompts take the theme's look through style(), the file dialogs do
 * not.
 */
#include "ui/theme/QtThemeDialogs.h"

#include "core/theme/ThemeStore.h"
#include "ui/kit/ThemedPopup.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

QtThemeDialogs::QtThemeDialogs(QWidget* parent, const ThemeStore* themes) : m_parent(parent), m_themes(themes) {}

void QtThemeDialogs::style(QWidget* dialog) const
{
    // The store may be null, and the dialog then keeps its ordinary look. The theme is read at
    // each call, so a later dialog follows a theme change.
    if (m_themes)
        ThemedPopup::style(dialog, m_themes->theme());
}

std::optional<QString> QtThemeDialogs::run(QFileDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog without a file name counts as cancelled, so callers never receive an
    // empty path.
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

std::optional<QString> QtThemeDialogs::chooseOpen(const OpenPanel& panel)
{
    QFileDialog dialog(m_parent, panel.message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(panel.nameFilters);
    return run(dialog);
}

std::optional<QString> QtThemeDialogs::chooseSave(const SavePanel& panel)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(panel.nameFilters);
    // A name typed without the extension still ends up as a theme file.
    dialog.setDefaultSuffix(QStringLiteral("quortheme"));
    dialog.selectFile(panel.proposedName);
    return run(dialog);
}

int QtThemeDialogs::ask(const Alert& alert)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    style(&box);
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // The last of several buttons is the rejecting one: of three, 0 and 1 accept and 2
        // rejects. A single button accepts.
        const bool last = i + 1 == alert.buttons.size() && i > 0;
        buttons.append(box.addButton(alert.buttons.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    // An alert without buttons still needs a way out: it shows OK and answers 0.
    if (buttons.isEmpty()) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return 0;
    }
    // Return presses the first button, Escape or closing the box the last; with one button they
    // are the same.
    box.setDefaultButton(buttons.constFirst());
    box.setEscapeButton(buttons.constLast());
    box.exec();
    // The list keeps the order of alert.buttons, however the platform arranges them on screen, so
    // the position found is the caller's index. If no listed button was clicked, the last one is
    // the answer.
    const qsizetype pressed = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return int(pressed >= 0 ? pressed : buttons.size() - 1);
}

std::optional<QString> QtThemeDialogs::askText(const TextPrompt& prompt)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt.message);
    dialog.setTextValue(prompt.text);
    dialog.setOkButtonText(prompt.acceptButton);
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    style(&dialog);
    // Cancelling differs from accepting an empty field, which returns an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
