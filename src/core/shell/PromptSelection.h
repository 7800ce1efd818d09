#pragma once
// The user's prompt choice is stored as one text and arrives from the picker, the shell's prompt verb and
// hand edits in many spellings. Everything compares and stores the canonical tag this rule gives.
#include "core/theme/PromptStyle.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace PromptSelection {

// The settings key of the stored choice; absent means "auto".
QString key();

// The 22 canonical tags in display order: "keep", "auto", then the raw values of the styles.
const QStringList& tags();

// The canonical tag of a stored or typed choice; never fails (anything unrecognised is "auto").
// "mine" means "keep"; "theme" means the theme's style, which is what "auto" already gives without a
// prompt framework. Idempotent.
QString canonical(const std::optional<QString>& choice, bool userHasFramework, PromptStyle themeDefault);

// What "auto" draws right now: the user's prompt when a framework is installed, else the theme's style.
QString autoResolvesTo(bool userHasFramework, const QString& userPromptName, PromptStyle themeDefault);

} // namespace PromptSelection
