/*
 * Reduces the many spellings of a prompt choice to one tag and names what "auto" stands for. Both
 * answers depend on whether the user has a prompt framework, so a tag made from "theme" reflects
 * the moment it was computed.
 */
#include "core/shell/PromptSelection.h"

namespace PromptSelection {

QString key()
{
    return QStringLiteral("promptStyle");
}

const QStringList& tags()
{
    static const QStringList all = [] {
        QStringList list{QStringLiteral("keep"), QStringLiteral("auto")};
        for (const PromptStyle style : PromptStyle::allCases())
            list.append(style.rawValue());
        return list;
    }();
    return all;
}

QString canonical(const std::optional<QString>& choice, bool userHasFramework, PromptStyle themeDefault)
{
    // Absent and blank choices both become empty text here, and " Mine " becomes "mine", hence
    // "keep".
    const QString text = choice.value_or(QString()).trimmed().toLower();
    if (text == u"keep" || text == u"mine")
        return QStringLiteral("keep");
    if (text.isEmpty() || text == u"auto")
        return QStringLiteral("auto");
    // With a framework, "auto" would draw the user's prompt, so the theme's style must be named
    // outright.
    if (text == u"theme")
        return userHasFramework ? themeDefault.rawValue() : QStringLiteral("auto");
    if (const auto style = PromptStyle::parse(text))
        return style->rawValue();
    return QStringLiteral("auto");
}

QString autoResolvesTo(bool userHasFramework, const QString& userPromptName, PromptStyle themeDefault)
{
    return userHasFramework ? userPromptName : themeDefault.title();
}

} // namespace PromptSelection
