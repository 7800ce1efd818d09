#pragma once
// The radar scope's geometry: fixed random contacts, a sweep whose angle follows the wall clock, and
// contacts that light up as the sweep passes and fade behind it. A frame is worked out here and only
// drawn by the widget.
#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QString>

class RadarSweep {
public:
    static constexpr int blipCount = 20;
    static constexpr double wedge = 0.9; // radians of the trailing wedge
    static constexpr double fade = 2.5;  // radians over which a contact fades
    static constexpr double litAbove = 0.05;
    static constexpr double turnRate = 1.6; // radians a second at speed 1

    struct Blip {
        double a = 0; // bearing, radians in [0, 2π)
        double d = 0; // distance, a fraction of the radius in [0.2, 0.95]
    };

    struct Contact {
        QPointF centre;
        double alpha = 0;
    };

    struct Frame {
        QPointF centre;
        double radius = 0;
        double angle = 0; // the sweep, radians in [0, 2π)
        QList<Contact> contacts;
        int lit = 0;
        QString count() const { return QStringLiteral("CONTACTS ") + QString::number(lit); }
        QString bearing() const;
    };

    explicit RadarSweep(QRandomGenerator* random = QRandomGenerator::global());
    explicit RadarSweep(QList<Blip> blips) : m_blips(std::move(blips)) {}

    const QList<Blip>& blips() const { return m_blips; }

    // The scope in a w × h panel at `seconds` since 2001-01-01 00:00 UTC.
    Frame frame(double w, double h, double seconds, double speed, int contacts) const;

    // "speed": "," as a decimal point, 1 when it is no number, within 0.25…4.
    static double speedSetting(const QString& text);
    // "contacts": 7 when it is no number, within 1…20, whole.
    static int contactsSetting(const QString& text);
    static double radius(double w, double h);
    static double sweepAngle(double speed, double seconds);
    // Opacity of a contact at bearing `a` under a sweep at `angle`.
    static double alpha(double angle, double a);
    // The wedge's gradient stops: transparent at the trailing edge, 45 % just behind the line.
    static constexpr double peakStop = 0.999 * wedge / (2 * 3.14159265358979323846);
    static constexpr double lineStop = wedge / (2 * 3.14159265358979323846);

private:
    QList<Blip> m_blips;
};
