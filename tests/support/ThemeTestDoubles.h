#pragma once
// Test stand-ins for the theme actions' outside world: dialogs that answer from the test's script
// and keep what was shown, and a link opener that records what it was asked to open.
#include "core/shell/LinkOpener.h"
#include "core/theme/ThemeDialogs.h"

#include <QUrl>
#include <deque>
#include <optional>
#include <vector>

struct ScriptedDialogs : ThemeDialogs {
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    // Button indexes for the questions, in order; an unscripted question is cancelled.
    std::deque<int> answers;
    // The text questions' answers, in order; an unscripted question is cancelled.
    std::deque<std::optional<QString>> textAnswers;

    std::vector<OpenPanel> opened;
    std::vector<SavePanel> saved;
    std::vector<Alert> shown;
    std::vector<TextPrompt> prompted;

    std::optional<QString> chooseOpen(const OpenPanel& panel) override
    {
        opened.push_back(panel);
        return openAnswer;
    }
    std::optional<QString> chooseSave(const SavePanel& panel) override
    {
        saved.push_back(panel);
        return saveAnswer;
    }
    int ask(const Alert& alert) override
    {
        shown.push_back(alert);
        if (alert.buttons.isEmpty())
            return 0;
        if (answers.empty())
            return int(alert.buttons.size()) - 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> askText(const TextPrompt& prompt) override
    {
        prompted.push_back(prompt);
        if (textAnswers.empty())
            return std::nullopt;
        auto answer = textAnswers.front();
        textAnswers.pop_front();
        return answer;
    }
};

struct RecordingOpener : LinkOpener {
    std::vector<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
    bool reveal(const QUrl&) override { return false; }
};
