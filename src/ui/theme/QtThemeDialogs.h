#pragma once
// The theme actions' questions as desktop dialogs: QFileDialog for the files, QMessageBox for the
// alerts, QInputDialog for a line of text, each application-modal over the given window.
#include "core/theme/ThemeDialogs.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;
class QMessageBox;
class ThemeStore;

class QtThemeDialogs : public ThemeDialogs {
public:
    // The alerts and the text prompt take the store's theme of the moment, when there is a store.
    explicit QtThemeDialogs(QWidget* parent = nullptr, const ThemeStore* themes = nullptr);

    std::optional<QString> chooseOpen(const OpenPanel& panel) override;
    std::optional<QString> chooseSave(const SavePanel& panel) override;
    int ask(const Alert& alert) override;
    std::optional<QString> askText(const TextPrompt& prompt) override;

private:
    std::optional<QString> run(QFileDialog& dialog);
    void style(QWidget* dialog) const;

    // The window may close while an action waits for its turn.
    QPointer<QWidget> m_parent;
    const ThemeStore* m_themes;
};
