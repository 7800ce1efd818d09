#pragma once
// The three groups the widget picker and the slot menu sort kinds into. The raw value is the text the
// picker searches ("Eye Candy", with its space), the title its upper-case heading.
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

class WidgetCategory {
public:
    // Declaration order is the order of allCases().
    enum Case : std::uint8_t { useful, eyeCandy, fun };
    static constexpr int caseCount = 3;

    constexpr WidgetCategory(Case value = useful) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const { return rawValue().toUpper(); }

    // Exact: "eyeCandy" names no category, "Eye Candy" does.
    static std::optional<WidgetCategory> fromRawValue(QStringView raw);
    static const std::array<WidgetCategory, caseCount>& allCases();

private:
    Case m_case;
};

inline size_t qHash(WidgetCategory category, size_t seed = 0) noexcept
{
    return seed ^ (size_t(WidgetCategory::Case(category)) * 0x9E3779B97F4A7C15ull);
}
