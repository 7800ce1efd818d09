#pragma once
// The busy feed's package manager: batches of two to five invented packages that start one after
// another, fill their own bars over 30 to 75 seconds, tick off as done and make way for the next batch.
// A plain value driven by its owner's tick; all randomness comes from the owner's generator.
#include "core/ambient/BusyRNG.h"
#include "core/ambient/SlowProgress.h"

#include <QList>
#include <QString>
#include <optional>

struct PackageQueue {
    struct Pkg {
        QString name;
        QString version;
        double duration = 0; // planned seconds, 30 to 75
        bool operator==(const Pkg&) const = default;
    };

    struct Line {
        qint64 id = 0; // increasing over the queue's life
        Pkg pkg;
        SlowProgress bar;
        double startDelay = 0; // seconds still to wait before the bar moves
        bool isDone = false;
        qint64 batch = 0;
    };

    static constexpr double lo = 30;
    static constexpr double hi = 75;
    static constexpr int keptLines = 80;
    static constexpr int keptHistory = 400;
    static constexpr double minimumGap = 8; // between consecutive planned durations

    QList<Line> lines; // oldest first
    qint64 batch = 0;  // the first batch is 1
    qint64 installed = 0;
    double speed = 1;
    qint64 nextID = 0;
    QList<double> history; // planned durations, oldest first

    // A queue whose first batch is already drawn.
    PackageQueue(double speed, BusyRNG& rng);

    // The current batch's lines, in order.
    QList<Line> active() const;
    // Every active line is done (also when there is none).
    bool batchDone() const;

    void startBatch(BusyRNG& rng);
    // Moves the current batch by `dt` seconds; the call that completes its last line also starts the
    // next batch. Returns the number of lines completed. A dt that is not above 0 changes nothing (a
    // clock set back neither moves a bar nor lengthens a wait).
    int advance(double dt, SlowProgress::Time now, BusyRNG& rng);

    // A duration in [30, 75] for `speed`, at least 8 s away from `previous`.
    static double nextDuration(std::optional<double> previous, BusyRNG& rng, double speed);
    static QString name(BusyRNG& rng);
    // "a.b.c", up to 9.24.40.
    static QString version(BusyRNG& rng);

private:
    // Keeps the newest 80 lines.
    void trim();
};
