#pragma once
// The modal questions the theme actions put to the user: a file to open, a file to save to, an alert
// with its buttons, and a line of text (a new name). The desktop answers with real dialogs (ui/theme/QtThemeDialogs);
// tests answer with their own.
#include <QString>
#include <QStringList>
#include <optional>

class ThemeDialogs {
public:
    // Filters in the file dialogs' "Description (*.ext)" form, the first one selected.
    struct OpenPanel {
        QString message;
        QStringList nameFilters;
    };
    struct SavePanel {
        QString proposedName;
        QStringList nameFilters;
    };
    // Always a warning. The first button is the default; a question's last button is "Cancel", and
    // an alert without buttons shows the platform's single OK.
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons;
    };
    // A single-line field holding `text` at first, under `message`, with the accepting button first
    // and "Cancel" second.
    struct TextPrompt {
        QString message;
        QString text;
        QString acceptButton;
    };

    virtual ~ThemeDialogs() = default;

    // The chosen file's path; none when the user cancelled.
    virtual std::optional<QString> chooseOpen(const OpenPanel& panel) = 0;
    virtual std::optional<QString> chooseSave(const SavePanel& panel) = 0;
    // The index of the button pressed; dismissing the alert any other way answers the "Cancel" button.
    virtual int ask(const Alert& alert) = 0;
    // The text as it stands when accepted, untrimmed; none when the user cancelled.
    virtual std::optional<QString> askText(const TextPrompt& prompt) = 0;
};
