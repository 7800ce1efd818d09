/*
 * Turns CPU load and idle time into a mood, and the mood into a three-frame ASCII cat, a label and
 * a colour. refresh stores the readings and picks the mood through GlitchPetLogic; art and the
 * captions then read that stored state, so they show the last refresh. The name is handled apart
 * from this, straight from the slot's settings.
 */
#include "core/ambient/GlitchPet.h"

#include "core/base/Graphemes.h"
#include "core/theme/CyberTheme.h"

#include <climits>
#include <cmath>

std::optional<GlitchPetMood> GlitchPetMood::fromRaw(const QString& raw)
{
    // Compares with rawValue() instead of a second table, so the two directions cannot drift
    // apart; a new mood must also join allCases to be found here.
    for (const Case mood : allCases)
        if (GlitchPetMood(mood).rawValue() == raw)
            return GlitchPetMood(mood);
    return std::nullopt;
}

QString GlitchPetMood::rawValue() const
{
    switch (m_value) {
    case calm:
        return QStringLiteral("calm");
    case happy:
        return QStringLiteral("happy");
    case stressed:
        return QStringLiteral("stressed");
    case asleep:
        return QStringLiteral("asleep");
    }
    return {};
}

QString GlitchPetMood::label() const
{
    return rawValue().toUpper();
}

std::uint32_t GlitchPetMood::accent(const CyberTheme& theme) const
{
    switch (m_value) {
    case calm:
        return theme.primary;
    case happy:
        return theme.ok;
    case stressed:
        return theme.alert;
    case asleep:
        return theme.secondary;
    }
    return theme.primary;
}

GlitchPetMood GlitchPetLogic::mood(double cpu, double idleSeconds)
{
    // NaN needs its own test, as it is not below 0 and would pass through std::min.
    const double load = std::isnan(cpu) || cpu < 0 ? 0 : std::min(cpu, 1.0);
    const bool measured = idleSeconds >= 0;
    // Sleep is tested before load, so a cpu of 0.9 after 100 idle seconds still gives asleep.
    // Below that, a cpu of 0.1 gives happy at 5 idle seconds and calm at 25.
    if (measured && idleSeconds >= sleepIdleSeconds)
        return GlitchPetMood::asleep;
    if (load >= stressCPU)
        return GlitchPetMood::stressed;
    if (load >= happyCPU)
        return GlitchPetMood::calm;
    if (measured && idleSeconds >= activeIdleSeconds)
        return GlitchPetMood::calm;
    return GlitchPetMood::happy;
}

QString GlitchPetName::sanitize(const QString& name)
{
    // Words are gathered first so that runs of blanks and blank ends vanish. Upper-casing comes
    // before the cut because it can lengthen text ("ß" becomes "SS"), and the trim comes last
    // because the cut may end on a space.
    QStringList words;
    QString word;
    for (const QChar c : name) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    // Characters as the user sees them: an emoji with a skin tone is one.
    const QString cleaned = trimmedBlanks(Graphemes::prefix(words.join(u' ').toUpper(), maxLength));
    return cleaned.isEmpty() ? defaultName : cleaned;
}

QString GlitchPetName::resolved(const WidgetConfig& config)
{
    return sanitize(value(config, key, defaultName));
}

// The ears are shared by the moods; the arrays are built on the first call and live on, which is
// why a reference can be returned.
const std::array<GlitchPetArt::Frame, 3>& GlitchPetArt::frames(GlitchPetMood mood)
{
    const QString ears = QStringLiteral("  /\\_/\\  ");
    const QString legs = QStringLiteral(" /|   |\\ ");
    static const std::array<Frame, 3> calm{
        Frame{ears, QStringLiteral(" ( o.o ) "), QStringLiteral("  > ^ <  "), legs},
        Frame{ears, QStringLiteral(" ( -.- ) "), QStringLiteral("  > ^ <  "), legs},
        Frame{ears, QStringLiteral(" ( o.o ) "), QStringLiteral("  > ^ <  "), legs},
    };
    static const std::array<Frame, 3> happy{
        Frame{ears, QStringLiteral(" ( ^.^ ) "), QStringLiteral("  > ▼ <  "), legs},
        Frame{ears, QStringLiteral(" ( ^.^ ) "), QStringLiteral("  > ▼ <  "), QStringLiteral(" /| * |\\ ")},
        Frame{ears, QStringLiteral(" ( ^.^ ) "), QStringLiteral("  > ▼ <  "), legs},
    };
    static const std::array<Frame, 3> stressed{
        Frame{ears, QStringLiteral(" ( @.@ ) "), QStringLiteral("  > ∩ <  "), QStringLiteral(" /| ! |\\ ")},
        Frame{ears, QStringLiteral(" ( @o@ ) "), QStringLiteral("  > ∩ <  "), QStringLiteral(" /| ! |\\ ")},
        Frame{ears, QStringLiteral(" ( @.@ ) "), QStringLiteral("  > ∩ <  "), QStringLiteral(" /|!! |\\ ")},
    };
    static const std::array<Frame, 3> asleep{
        Frame{ears, QStringLiteral(" ( -.- )z"), QStringLiteral("  > ˜ <  "), legs},
        Frame{ears, QStringLiteral(" ( -.- ) "), QStringLiteral("  > ˜ < z"), legs},
        Frame{ears, QStringLiteral(" ( -.- ) "), QStringLiteral("  > ˜ <  "), QStringLiteral(" /|  z|\\ ")},
    };
    switch (GlitchPetMood::Case(mood)) {
    case GlitchPetMood::calm:
        return calm;
    case GlitchPetMood::happy:
        return happy;
    case GlitchPetMood::stressed:
        return stressed;
    case GlitchPetMood::asleep:
        return asleep;
    }
    return calm;
}

void GlitchPet::refresh(double cpuNow, std::optional<double> idleNow, bool animate)
{
    cpu = cpuNow;
    // No idle reading counts as 0 seconds, which mood() takes as a user who is active right now,
    // not as unmeasured.
    idleSeconds = idleNow.value_or(0);
    const GlitchPetMood next = GlitchPetLogic::mood(cpu, idleSeconds);
    if (next != mood) {
        mood = next;
        frame = 0;
    } else if (animate) {
        // Wraps where the count would overflow, onto the frame that follows.
        frame = frame < INT_MAX ? frame + 1 : frame % 3 + 1;
    }
}

const GlitchPetArt::Frame& GlitchPet::art() const
{
    // The count runs on past 2 and is reduced here; frame 4 shows drawing 1.
    return GlitchPetArt::frames(mood)[size_t(frame % 3)];
}

QString GlitchPet::idleCaption() const
{
    // Minutes are cut, not rounded: 179 seconds show as "IDLE 2m".
    if (idleSeconds >= GlitchPetLogic::sleepIdleSeconds)
        return QStringLiteral("IDLE %1m").arg(qint64(idleSeconds / 60));
    return QStringLiteral("IDLE %1s").arg(QString::asprintf("%.0f", idleSeconds));
}

QString GlitchPet::cpuCaption() const
{
    return QString::asprintf("CPU %3.0f%%", cpu * 100);
}
