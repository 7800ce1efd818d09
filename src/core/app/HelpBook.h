#pragma once
// The in-app help: nine fixed sections, built once on first use (from any thread) and never changed.
// Key chords are written the way the program binds them on Linux (ShortcutTable): chords that leave every
// byte xterm sends to the program in the terminal.
#include "core/app/HelpSection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace HelpBook {

inline const QString whatsNewID = QStringLiteral("whats-new");
inline const QString shortcutsID = QStringLiteral("shortcuts");
inline const QString tabsID = QStringLiteral("tabs");

struct PromptStyleEntry {
    QString letter;
    QString name;
    QString blurb;
};

const std::vector<HelpSection::Shortcut>& tabShortcuts();
const std::vector<HelpSection::Shortcut>& otherShortcuts();
// The 20 themes and 8 prompt styles added in 1.3, in release order.
const QStringList& newThemes();
const std::vector<PromptStyleEntry>& newPromptStyles();

const std::vector<HelpSection>& sections();

// The first section with exactly this id.
std::optional<HelpSection> section(const QString& id);

// Every section's plain text in book order, joined by newlines.
QString allText();

// The sentence naming the compiler and Qt this program was built with.
QString toolchainLine();

} // namespace HelpBook
