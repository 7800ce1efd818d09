#pragma once
// The theme actions' questions as desktop dialogs: QFileDialog for the files, QMessageBox for the
// alerts, QInputDialog for a line of text, each application-modal over the given window.
#include "core/theme/ThemeDialogs.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;
class QMessageBox;

class QtThemeDialogs : public ThemeDialogs {
public:
    explicit QtThemeDialogs(QWidget* parent = nullptr);

    std::optional<QString> chooseOpen(const OpenPanel& panel) override;
    std::optional<QString> chooseSave(const SavePanel& panel) override;
    int ask(const Alert& alert) override;
    std::optional<QString> askText(const TextPrompt& prompt) override;

private:
    std::optional<QString> run(QFileDialog& dialog);

    // The window may close while an action waits for its turn.
    QPointer<QWidget> m_parent;
};
