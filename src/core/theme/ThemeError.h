#pragma once
// The one failure of the theme code: every problem found, one sentence each, in the order found. A
// theme file is judged whole, so the user fixes everything in one pass instead of one error per load.
#include <QString>
#include <QStringList>
#include <utility>
#include <variant>

struct ThemeError {
    QStringList problems;

    ThemeError() = default;
    explicit ThemeError(QStringList problems) : problems(std::move(problems)) {}
    explicit ThemeError(const QString& problem) : problems{problem} {}

    // One problem per line, no line feed after the last.
    QString description() const { return problems.join(QLatin1Char('\n')); }

    bool operator==(const ThemeError&) const = default;
};

// A value or the ThemeError that prevented it. Callers on the UI side show error().description(); no
// exception ever crosses an event handler.
template <typename T> class ThemeResult {
public:
    ThemeResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    ThemeResult(ThemeError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const ThemeError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ThemeError> m_state;
};
