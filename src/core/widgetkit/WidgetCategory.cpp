/*
 * Converts categories to their raw texts and back through one table.
 */
#include "core/widgetkit/WidgetCategory.h"

namespace {

// The order must follow Case, because rawValue() indexes by the case and fromRawValue() casts the
// position back: "Eye Candy" at index 1 is eyeCandy.
constexpr std::array<const char16_t*, WidgetCategory::caseCount> kRawValues{u"Useful", u"Eye Candy", u"Fun"};

} // namespace

QString WidgetCategory::rawValue() const
{
    return QString::fromUtf16(kRawValues[static_cast<std::size_t>(m_case)]);
}

std::optional<WidgetCategory> WidgetCategory::fromRawValue(QStringView raw)
{
    for (std::size_t index = 0; index < kRawValues.size(); ++index)
        if (raw == QStringView(kRawValues[index]))
            return WidgetCategory(static_cast<Case>(index));
    return std::nullopt;
}

const std::array<WidgetCategory, WidgetCategory::caseCount>& WidgetCategory::allCases()
{
    static const std::array<WidgetCategory, caseCount> cases{useful, eyeCandy, fun};
    return cases;
}
