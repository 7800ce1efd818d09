#pragma once
// The fake trace of an incoming call: a shady caller, a slow progress bar that ends "TRACE BLOCKED"
// after one to five minutes of ticking, answer and decline, and after any end a return to tracing
// within seconds. The bar draws from a seeded BusyRNG; the caller and the return from the plain random
// generator the owner hands in.
#include "core/ambient/BusyRNG.h"
#include "core/ambient/SlowProgress.h"

#include <QRandomGenerator>
#include <QString>
#include <array>
#include <cstdint>

struct CyberTheme;

class IncomingCall {
public:
    using Time = SlowProgress::Time;

    static constexpr double tickInterval = 0.25;
    static constexpr double maxStep = 2;         // seconds one tick may move the bar
    static constexpr double returnChance = 0.08; // per tick, from an end back to tracing
    static inline const QString tracing = QStringLiteral("TRACING");
    static inline const QString blocked = QStringLiteral("TRACE BLOCKED");
    static inline const QString answered = QStringLiteral("ANSWERED");
    static inline const QString declined = QStringLiteral("DECLINED");
    static inline const std::array<QString, 5> callers{
        QStringLiteral("UNKNOWN // ARASAKA SEC"), QStringLiteral("NETWATCH AGENT 7"),
        QStringLiteral("BLOCKED // +81 3 •••• ••••"), QStringLiteral("MILITECH RELAY 44"),
        QStringLiteral("??? // SPOOFED ORIGIN")};

    // A panel tracing a random caller at 0 %; its bar is made when it appears.
    IncomingCall(Time now, QRandomGenerator* random = QRandomGenerator::global());

    double progress = 0;
    bool blink = false;
    QString caller;
    QString state = tracing;
    BusyRNG rng;
    SlowProgress bar;
    Time barAt;

    // A fresh bar of 140 to 220 planned seconds (one draw), counted from `now`.
    void makeBar(Time now);
    // Ends the trace under `newState`: 0 %, a new bar and a new caller.
    void reset(const QString& newState, Time now);
    // One tick: the title blinks, the bar moves by the time since the last tick (at most 2 s), and an
    // ended trace may start again.
    void tick(Time now);

    // The whole percent, truncated: "99%" for 0.999.
    QString percent() const;
    static std::uint32_t stateColor(const CyberTheme& theme, const QString& state);

private:
    QString drawCaller();

    QRandomGenerator* m_random;
};
