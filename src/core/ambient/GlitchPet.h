#pragma once
// The glitch pet: a small ASCII cat whose mood follows the machine's load and the user's idle time, its
// three-frame animation and the name the user gives it in the slot's settings.
#include "core/widgetkit/WidgetConfig.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct CyberTheme;

class GlitchPetMood {
public:
    enum Case { calm, happy, stressed, asleep };
    static constexpr std::array<Case, 4> allCases{calm, happy, stressed, asleep};

    constexpr GlitchPetMood(Case value = calm) : m_value(value) {}
    constexpr operator Case() const { return m_value; }

    // Absent for anything but "calm", "happy", "stressed" and "asleep".
    static std::optional<GlitchPetMood> fromRaw(const QString& raw);
    QString rawValue() const;
    QString label() const;
    // The theme colour (0xRRGGBB) the mood is drawn in.
    std::uint32_t accent(const CyberTheme& theme) const;

private:
    Case m_value;
};

namespace GlitchPetLogic {

inline constexpr double sleepIdleSeconds = 90;
inline constexpr double activeIdleSeconds = 20;
inline constexpr double stressCPU = 0.65;
inline constexpr double happyCPU = 0.30;

// A load below 0 or NaN counts as 0 and one above 1 as 1; a negative idle time means none was measured.
GlitchPetMood mood(double cpu, double idleSeconds);

} // namespace GlitchPetLogic

namespace GlitchPetName {

inline const QString key = QStringLiteral("name");
inline const QString defaultName = QStringLiteral("RABBIT");
inline constexpr int maxLength = 16;

// Blanks squeezed to single spaces, upper case, at most 16 characters, "RABBIT" when nothing is left.
QString sanitize(const QString& name);
// The name the slot's settings give the pet.
QString resolved(const WidgetConfig& config);

} // namespace GlitchPetName

namespace GlitchPetArt {

using Frame = std::array<QString, 4>;
// Three frames of four lines of nine characters.
const std::array<Frame, 3>& frames(GlitchPetMood mood);

} // namespace GlitchPetArt

// The pet's live state between refreshes.
class GlitchPet {
public:
    static constexpr double tickInterval = 0.45;

    double cpu = 0;
    double idleSeconds = 0;
    GlitchPetMood mood = GlitchPetMood::calm;
    int frame = 0;

    // A new reading: a new mood restarts the animation at frame 0; the same mood steps it with `animate`.
    void refresh(double cpuNow, std::optional<double> idleNow, bool animate);

    const GlitchPetArt::Frame& art() const;
    // "IDLE 42s", or whole minutes from 90 s on ("IDLE 2m").
    QString idleCaption() const;
    // "CPU  37%"
    QString cpuCaption() const;
};
